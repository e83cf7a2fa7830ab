#!/bin/sh
# Installs what is missing, builds everything that is out of date and runs
# every test (unit tests and the screenshot of the real window).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${GINRUMMY_BUILD_DIR:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir "$build" --output-on-failure -j "$jobs"
