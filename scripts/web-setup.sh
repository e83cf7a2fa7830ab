#!/bin/sh
# Installs what the browser build needs on Debian 12 (emscripten, binaryen,
# chromium, gperf, dpkg-dev, fonttools, npm) and adds a deb-src entry beside the
# machine's own so apt-get can fetch the libraries' source packages.
# Needs root (directly, or through sudo).
set -eu

packages="emscripten binaryen chromium gperf dpkg-dev fonttools python3 imagemagick xvfb xauth"
# npm from Debian unless the machine's node already brings one.
command -v npm >/dev/null 2>&1 || packages="$packages npm"
if [ "$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi

sources=/etc/apt/sources.list.d/debian.sources
src=/etc/apt/sources.list.d/gin-rummy-web-src.sources
update=
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f "$sources" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$sources" | $sudo tee "$src" >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/gin-rummy-web-src.list >/dev/null
  fi
  update=1
fi
missing=
for p in $packages; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  case $status in ii*) ;; *) missing="$missing $p" ;; esac
done
if [ -n "$missing" ] || [ -n "$update" ]; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
fi
if [ -n "$missing" ]; then
  # shellcheck disable=SC2086 # the list is meant to split
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
