#!/bin/sh
# A whole match played with the keyboard alone in the real window, under a
# virtual X server (the play itself is keyboard-match-play.sh): key events go
# to the window through the X test extension, the pointer is never used.
# F11 and Alt+Enter switch full screen and the next start keeps the last
# choice; Enter on the menu (PLAY) and on the match settings (START) opens a
# match to 100 points against the Hard level, played to its end by keys alone;
# a screenshot shows the focus ring on the hand.
# Usage: keyboard-match-test.sh GAME_BINARY OUTPUT_DIR
set -eu

game=${1:?usage: keyboard-match-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: keyboard-match-test.sh GAME_BINARY OUTPUT_DIR}
limit=${KEYBOARD_MATCH_SECONDS:-400}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -f "$out/focus-ring.png" "$out/next-start.png"

if ! command -v xdotool >/dev/null 2>&1; then
  echo "FAIL: xdotool is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT INT TERM
# Match settings: the first target (100 points) and the third level (Hard).
printf '{"MatchSettingData":"{\\"MatchPointIndex\\":0,\\"AiDiffIndex\\":2}"}' >"$data/prefs.json"

# In a sanitizer build memory errors still abort the game; leaks at exit are
# the GL driver's and D-Bus's (see screenshot-test.sh).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS
# The screen is larger than the window, so a start in full screen shows in the window's size.
"$here/xvfb.sh" 1600x900x24 "$here/keyboard-match-play.sh" "$game" "$data" "$out" "$limit"

if ! grep -q '"Fullscreen":1' "$data/prefs.json"; then
  echo "FAIL: the full screen choice is not stored" >&2
  exit 1
fi
. "$here/screenshot-check.sh"
check_screenshot "$out/focus-ring.png" 1280x720 "the focus ring"
check_screenshot "$out/next-start.png" 1600x900 "the next start, in full screen"
