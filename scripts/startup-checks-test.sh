#!/bin/sh
# What keeps the game from working as it should is said at start, in words, on
# stderr: no display to open the window on (exit 1, unless a driver without a
# screen is asked for by name), a named font that cannot be read (the default
# is drawn), no font at all (exit 1), and a data directory progress cannot be
# saved in, which the main menu also shows under its buttons (checked against
# the same menu with a writable directory).
# Usage: startup-checks-test.sh GAME_BINARY
set -eu
game=${1:?usage: startup-checks-test.sh GAME_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
chmod 755 "$work"
# A copy another user can run too (the build tree may lie under a private home).
cp "$game" "$work/gin-rummy"
chmod 755 "$work/gin-rummy"
game="$work/gin-rummy"
mkdir "$work/data"

export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failures=0

# check LABEL STATUS TEXT command...: the command exits with STATUS and its
# stderr holds TEXT (a fixed string; "!TEXT": does not hold it).
check() {
  label=$1 want=$2 text=$3
  shift 3
  status=0
  "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
  if [ "$status" != "$want" ]; then
    echo "FAIL: $label: exit status $status, expected $want" >&2
    sed 's/^/  stderr: /' "$work/stderr" >&2
    failures=$((failures + 1))
  elif [ "${text#!}" != "$text" ] && grep -qF -- "${text#!}" "$work/stderr"; then
    echo "FAIL: $label: stderr says: ${text#!}" >&2
    sed 's/^/  stderr: /' "$work/stderr" >&2
    failures=$((failures + 1))
  elif [ "${text#!}" = "$text" ] && ! grep -qF -- "$text" "$work/stderr"; then
    echo "FAIL: $label: stderr does not say: $text" >&2
    sed 's/^/  stderr: /' "$work/stderr" >&2
    failures=$((failures + 1))
  else
    echo "ok: $label"
  fi
}

play="--data-dir $work/data --frames 3"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/no-fonts.conf"
echo "not a font" >"$work/not-a-font.ttf"

# shellcheck disable=SC2086 # $play is meant to split
{
  check "no display at all" 1 "no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$game" $play
  check "a display that cannot be opened" 1 'no display to open the window on: the display ":9876" cannot be opened' \
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9876 "$game" $play
  check "no display, no window asked for" 0 "!no display" env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$game" $play
  check "--font naming a missing file" 0 \
    "cannot read the font file $work/missing.ttf (No such file or directory): the default font is used" \
    env SDL_VIDEODRIVER=dummy "$game" $play --font "$work/missing.ttf"
  check "GINRUMMY_FONT naming a missing file" 0 \
    "GINRUMMY_FONT names $work/missing.ttf, which cannot be read (No such file or directory): the default font is used" \
    env SDL_VIDEODRIVER=dummy GINRUMMY_FONT="$work/missing.ttf" "$game" $play
  check "--font naming a file that is no font" 1 "cannot open the font $work/not-a-font.ttf" \
    env SDL_VIDEODRIVER=dummy "$game" $play --font "$work/not-a-font.ttf"
  check "no font installed" 1 "no font found" \
    env SDL_VIDEODRIVER=dummy FONTCONFIG_FILE="$work/no-fonts.conf" "$game" $play
}
# The data directory: not writable for the player who runs the game (root
# writes anywhere, so then the game runs as nobody).
readonly_dir="$work/readonly"
shots="$work/shots"
mkdir "$readonly_dir" "$shots"
chmod 777 "$shots"
if [ "$(id -u)" = 0 ]; then
  as_player="setpriv --reuid=65534 --regid=65534 --clear-groups"
  chmod 755 "$readonly_dir"
else
  as_player=
  chmod 555 "$readonly_dir"
fi
# shellcheck disable=SC2086 # $as_player is meant to split
check "a data directory that is not writable" 0 "Progress cannot be saved: $readonly_dir is not writable" \
  env SDL_VIDEODRIVER=dummy $as_player "$game" --data-dir "$readonly_dir" --screenshot "$shots/notice.png" --after 2
if [ "$(grep -c . "$work/stderr")" != 1 ]; then
  echo "FAIL: a data directory that is not writable: more than the one message" >&2
  sed 's/^/  stderr: /' "$work/stderr" >&2
  failures=$((failures + 1))
fi
check "a writable data directory" 0 "!Progress" \
  env SDL_VIDEODRIVER=dummy "$game" --data-dir "$work/data" --screenshot "$shots/menu.png" --after 2

# The notice is drawn under the buttons (the bottom band of the 1280 x 720
# window) and changes nothing above it.
if [ -s "$shots/notice.png" ] && [ -s "$shots/menu.png" ]; then
  band() { convert "$1" -crop 1280x40+0+674 +repage "$2"; }
  above() { convert "$1" -crop 1280x660+0+0 +repage "$2"; }
  band "$shots/notice.png" "$shots/a.png"
  band "$shots/menu.png" "$shots/b.png"
  above "$shots/notice.png" "$shots/c.png"
  above "$shots/menu.png" "$shots/d.png"
  in_band=$(compare -metric AE "$shots/a.png" "$shots/b.png" null: 2>&1 || true)
  elsewhere=$(compare -metric AE "$shots/c.png" "$shots/d.png" null: 2>&1 || true)
  if [ "${in_band%%.*}" -lt 2000 ]; then
    echo "FAIL: the menu shows no notice under its buttons ($in_band pixels differ there)" >&2
    failures=$((failures + 1))
  elif [ "${elsewhere%%.*}" -gt 100 ]; then
    echo "FAIL: the notice changed the menu above it ($elsewhere pixels)" >&2
    failures=$((failures + 1))
  else
    echo "ok: the menu shows the notice ($in_band pixels under the buttons)"
  fi
else
  echo "FAIL: no screenshots of the menu" >&2
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] || exit 1
