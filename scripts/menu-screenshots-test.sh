#!/bin/sh
# Opens each menu screen and popup through its own buttons (--open-screen) in
# a virtual X server at 1280x720 and at 1024x768, takes a screenshot of each,
# and checks that it has the screen's size and is not blank.
# Usage: menu-screenshots-test.sh GAME_BINARY OUTPUT_DIR
set -eu
. "$(dirname "$0")/screenshot-check.sh"

game=${1:?usage: menu-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: menu-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
mkdir -p "$out"

# Screen name and the seconds of game time it needs to be reached and still:
# the table screens go through a match start, its fades and the deal.
screens="menu:1 quit:1 continue:8 rating:1 help:1 match-settings:1 settings:1 settings-game:6 statistics:1
reset-statistics:1 restart-round:6"
failed=0
for size in 1280x720 1024x768; do
  for screen in $screens; do
    name=${screen%%:*}
    seconds=${screen##*:}
    shot="$out/$name-$size.png"
    rm -f "$shot"
    data=$(mktemp -d)
    # The software renderer draws the same pixels on every machine.
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=software \
      xvfb-run -a -s "-screen 0 ${size}x24" \
      "$game" --data-dir "$data" --seed 1 --fullscreen --open-screen "$name" --after "$seconds" \
      --screenshot "$shot" >/dev/null 2>&1 || true
    rm -rf "$data"
    check_screenshot "$shot" "$size" "$name at $size" || failed=1
  done
done
exit $failed
