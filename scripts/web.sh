#!/usr/bin/env bash
# Builds the game for web browsers: the libraries once (scripts/web-libs.sh,
# kept between runs), then the game into a folder of static files, whose path
# is the last line printed.
#
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve the folder on http://127.0.0.1:8000/
#                             until interrupted
# Environment: GINRUMMY_WEB_BUILD_DIR (default: build-web), GINRUMMY_WEB_JOBS (default 4).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
serve=0
case ${1:-} in
  --serve) serve=1 ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac
build=${GINRUMMY_WEB_BUILD_DIR:-build-web}
case $build in /*) ;; *) build="$root/$build" ;; esac
jobs=${GINRUMMY_WEB_JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

prefix=$("$root/scripts/web-libs.sh" | tail -n 1)
if [[ ! -f $build/CMakeCache.txt ]] || ! grep -q "^GINRUMMY_WEB_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt"; then
  rm -rf "$build"
  mkdir -p "$build"
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGINRUMMY_WEB_PREFIX="$prefix" \
    -DGINRUMMY_BUILD_TESTS=ON -DGINRUMMY_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 1; }
fi
cmake --build "$build" -j"$jobs" >&2
site=$build/site
echo "$site"
if [[ $serve = 1 ]]; then
  echo "serving it on http://127.0.0.1:8000/ (Ctrl-C stops)" >&2
  cd "$site" && exec python3 -m http.server 8000 --bind 127.0.0.1 >&2
fi
