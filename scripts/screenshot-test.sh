#!/bin/sh
# Runs the game in a virtual X server, opens the table through the menu, takes
# a screenshot of it with both hands dealt and
# checks that it has the window's size and is not blank.
# Usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR
set -eu
. "$(dirname "$0")/screenshot-check.sh"

game=${1:?usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: screenshot-test.sh GAME_BINARY OUTPUT_DIR}
# The table through Play and Start: the fades, the deal and the arrangement
# have finished after eight seconds of game time.
seconds=${SCREENSHOT_SECONDS:-8}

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
  "$(dirname "$0")/xvfb.sh" 1280x720x24 \
  "$game" --data-dir "$data" --seed 1 --open-screen table --screenshot "$shot" --after "$seconds"

check_screenshot "$shot" 1280x720 "the table"
