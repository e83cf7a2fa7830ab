#!/usr/bin/env bash
# Sizes of the page's files and its timings in headless chromium beside the
# desktop game's first frame on the same machine. The desktop game starts once
# before each of the page's loads, so that both see the same load on the machine.
# Usage: scripts/web-measure.sh [NATIVE_GAME_BINARY]   (default: build/gin-rummy)
#        scripts/web-measure.sh --desktop-once BINARY  (one start: its first frame in ms)
set -euo pipefail

if [[ ${1:-} == --desktop-once ]]; then
  data=$(mktemp -d)
  trap 'rm -rf "$data"' EXIT
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$2" --data-dir "$data" --frames 3 >/dev/null 2>&1 || true
  # Nothing printed when the game logged no first frame.
  sed -n 's/.*first frame presented \([0-9.]*\) ms.*/\1/p' "$data/gin-rummy.log" 2>/dev/null | head -1 || true
  exit 0
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=${1:-$root/build/gin-rummy}
cache=${GINRUMMY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gin-rummy-web}
site=$("$root/scripts/web.sh" | tail -n 1)

echo "files of $site (bytes, and gzip -9):"
for f in gin-rummy.wasm gin-rummy.js gin-rummy.data index.html; do
  printf '  %-16s %9d %9d\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done

export NODE_PATH=$cache/npm-1.56.1/node_modules:/usr/share/nodejs
work=$(mktemp -d)
server=
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
. "$root/scripts/web-serve.sh"
serve_site "$site" "$work" || exit 1
echo "the page in headless chromium, beside the desktop game (Xvfb, 1280x720):"
WEB_MEASURE_DESKTOP=$native node "$root/web/test/measure.mjs" "http://127.0.0.1:$port/" 7 16
