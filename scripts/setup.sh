#!/bin/sh
# Shared set-up of play.sh and test.sh: installs the Debian packages that are
# missing, configures the build directory once and builds what is out of date.
# Usage: setup.sh [cmake --build target...]
# Environment: GINRUMMY_BUILD_DIR (default: build), GINRUMMY_CMAKE_ARGS (extra
# arguments for the first configure), GINRUMMY_EXTRA_PACKAGES (more Debian
# packages, for the fuzz build), GINRUMMY_SETUP_NO_BUILD=1 (packages only).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${GINRUMMY_BUILD_DIR:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac

packages="cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev libcairo2-dev nlohmann-json3-dev
libfontconfig-dev libdbus-1-dev nettle-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick strace
xdotool ${GINRUMMY_EXTRA_PACKAGES:-}"

missing=
for p in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  case $status in ii*) ;; *) missing="$missing $p" ;; esac
done

if [ -n "$missing" ]; then
  install="apt-get install -y --no-install-recommends$missing"
  if [ "$(id -u)" = 0 ]; then
    sudo=
  elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
    echo "Installing the missing packages with sudo:$missing"
  else
    echo "These packages are missing:$missing" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  apt-get update && $install" >&2
    exit 1
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive $install
fi

[ -z "${GINRUMMY_SETUP_NO_BUILD:-}" ] || exit 0

if [ ! -f "$build/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086 # the extra arguments are meant to split
  cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${GINRUMMY_CMAKE_ARGS:-}
fi

jobs=$(nproc 2>/dev/null || echo 4)
if [ $# -gt 0 ]; then
  for target in "$@"; do cmake --build "$build" -j "$jobs" --target "$target"; done
else
  cmake --build "$build" -j "$jobs"
fi
