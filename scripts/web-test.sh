#!/usr/bin/env bash
# The browser build's checks: builds the page (scripts/web.sh), runs the core
# tests under node, plays the page in headless chromium (first frame, PLAY,
# START, a few turns by clicks, reload, the round offered to continue), and
# compares a screenshot of the page's table with the desktop game's for the
# same seed.
# Usage: scripts/web-test.sh [NATIVE_GAME_BINARY]   (default: build/gin-rummy)
# Environment: GINRUMMY_WEB_BUILD_DIR, GINRUMMY_WEB_CACHE (as scripts/web.sh).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
native=${1:-$root/build/gin-rummy}
cache=${GINRUMMY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gin-rummy-web}
export NODE_PATH=/usr/share/nodejs

"$root/scripts/web-setup.sh"
site=$("$root/scripts/web.sh" | tail -n 1)
build=$(dirname "$site")

echo "web-test: core tests under node"
ctest --test-dir "$build" --output-on-failure

# The browser driver, from npm, kept with the libraries (outside the repository);
# this version still runs on Debian 12's node 18.
driver_version=1.56.1
driver=$cache/npm-$driver_version
if [[ ! -d $driver/node_modules/playwright-core ]]; then
  npm install --prefix "$driver" --no-audit --no-fund --silent "playwright-core@$driver_version" >&2
fi
export NODE_PATH=$driver/node_modules:/usr/share/nodejs

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The page from 127.0.0.1 on a port the system picks.
. "$root/scripts/web-serve.sh"
serve_site "$site" "$work" || exit 1
url=http://127.0.0.1:$port/

echo "web-test: playing the page in headless chromium"
mkdir -p "$build/shots"
GINRUMMY_WEB_FAILSHOT=$build/shots/browser-failure.png node "$root/web/test/browser-test.mjs" "$url" "$work/profile" ||
  { echo "web-test: the page as it was is kept in $build/shots/browser-failure.png" >&2; exit 1; }

echo "web-test: the page's table against the desktop game's"
seed=3
seconds=8
node "$root/web/test/table-shot.mjs" "${url}?seed=$seed&screen=table" "$work/web.png" "$seconds"
data=$(mktemp -d -p "$work")
SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 1280x720x24" \
  "$native" --data-dir "$data" --fullscreen --open-screen table --seed "$seed" --after "$seconds" \
  --screenshot "$work/native.png" >/dev/null 2>&1 || true
[[ -f $work/native.png ]] || { echo "web-test: the desktop game wrote no screenshot" >&2; exit 1; }
# The deal's fingerprint in the lower-left corner is left out: its salt is new
# on every run.
python3 "$root/web/test/compare-shots.py" "$work/web.png" "$work/native.png" 8 0,684,280,36 ||
  { mkdir -p "$build/shots" && cp "$work/web.png" "$work/native.png" "$build/shots/" &&
    echo "web-test: both screenshots kept in $build/shots" >&2; exit 1; }
echo "web-test: passed"
