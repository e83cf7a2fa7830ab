#!/bin/sh
# Installs what is missing, builds the game when needed and starts it.
# Arguments go to the game (try --help).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" gin-rummy
build=${GINRUMMY_BUILD_DIR:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac
exec "$build/gin-rummy" "$@"
