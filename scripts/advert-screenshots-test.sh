#!/bin/sh
# Shows the house advert through the table's settings button and its advert
# gate (the first advert allowed after one second) in a virtual X server at
# 1280x720 and at 1024x768, takes a screenshot of each, and checks that it has
# the screen's size and is not blank.
# Usage: advert-screenshots-test.sh GAME_BINARY OUTPUT_DIR
set -eu
. "$(dirname "$0")/screenshot-check.sh"

game=${1:?usage: advert-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
out=${2:?usage: advert-screenshots-test.sh GAME_BINARY OUTPUT_DIR}
mkdir -p "$out"

failed=0
for size in 1280x720 1024x768; do
  shot="$out/advert-$size.png"
  rm -f "$shot"
  data=$(mktemp -d)
  # The software renderer draws the same pixels on every machine. The match
  # start, its fades and the deal take about five seconds.
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=software \
    xvfb-run -a -s "-screen 0 ${size}x24" \
    "$game" --data-dir "$data" --seed 1 --fullscreen --open-screen settings-game --ads-first-after 1 \
    --after 8 --screenshot "$shot" >/dev/null 2>&1 || true
  shown=$(grep -c "LogEvent String" "$data/gin-rummy.log" 2>/dev/null || true)
  advert=$(grep -c '"parameter":"Intertital"' "$data/analytics.jsonl" 2>/dev/null || true)
  rm -rf "$data"
  if [ "${advert:-0}" -lt 1 ]; then
    echo "FAIL: advert at $size: no advert was shown (${shown:-0} events logged)" >&2
    failed=1
    continue
  fi
  check_screenshot "$shot" "$size" "advert at $size" || failed=1
done
exit $failed
