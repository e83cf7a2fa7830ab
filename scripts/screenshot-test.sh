#!/bin/sh
# Runs the game in a virtual X server, takes a screenshot of the table and
# checks that it has the window's size and is not blank.
# Usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR
set -eu

game=${1:?usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR}
# Five seconds of game time: the start-up fades and moves have finished.
seconds=${SCREENSHOT_SECONDS:-5}

mkdir -p "$out"
shot="$out/table.png"
rm -f "$shot"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT INT TERM

# No sound card is needed: a failed audio open means a silent game.
# In a sanitizer build memory errors still abort the game, but leaks are not
# checked here: the GL driver and D-Bus leak at exit, partly in a driver that
# is unloaded by then and cannot be named in a suppression. The unit tests
# check our own drawing code for leaks through the software renderer.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --data-dir "$data" --seed 1 --screenshot "$shot" --after "$seconds"

if [ ! -s "$shot" ]; then
  echo "FAIL: no screenshot written to $shot" >&2
  exit 1
fi

size=$(identify -format '%w x %h' "$shot")
if [ "$size" != "1280 x 720" ]; then
  echo "FAIL: screenshot is $size, expected 1280 x 720" >&2
  exit 1
fi

# A blank or single-colour frame means nothing was drawn; a table with cards
# and text has hundreds of colours (edges are anti-aliased).
colours=$(identify -format '%k' "$shot")
if [ "$colours" -lt 64 ]; then
  echo "FAIL: screenshot has only $colours colours" >&2
  exit 1
fi

echo "screenshot $shot: $size, $colours colours"
