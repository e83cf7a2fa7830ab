#!/bin/sh
# Screenshots of the table in a virtual X server, each reached the way a
# player gets there: after the deal, mid-round (the computer playing both
# seats), the score animation of the first round held in its middle (also on
# a 4:3 screen, for the knock's result caption and its laid-off cards), the round
# score board after three real rounds, and the card detail of the first round.
# Each must have the window's size and not be blank.
# Usage: table-screenshots-test.sh GAME_BINARY OUTPUT_DIR
set -eu
. "$(dirname "$0")/screenshot-check.sh"

game=${1:?usage: table-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: table-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
mkdir -p "$out"

# name|size|arguments (seconds are game time; the board is played at 20x speed)
shots="table|1280x720|--open-screen table --after 8
table|1024x768|--open-screen table --after 8
table|1280x400|--open-screen table --after 8
table|500x700|--open-screen table --after 8
mid-round|1280x720|--demo hard --seed 8 --after 14
score-animation|1280x720|--open-screen score-animation --seed 3 --frames 3000
knock-caption|1024x768|--open-screen score-animation --seed 3 --frames 3000
board|1280x720|--open-screen board --seed 2 --after 400
card-detail|1280x720|--open-screen card-detail --seed 2 --after 400"

failed=0
echo "$shots" | while IFS='|' read -r name size args; do
  shot="$out/$name-$size.png"
  rm -f "$shot"
  data=$(mktemp -d)
  # shellcheck disable=SC2086
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=software \
    xvfb-run -a -s "-screen 0 ${size}x24" \
    "$game" --data-dir "$data" --fullscreen $args --screenshot "$shot" >/dev/null 2>&1 || true
  rm -rf "$data"
  check_screenshot "$shot" "$size" "$name at $size" || exit 1
done || failed=1
exit $failed
