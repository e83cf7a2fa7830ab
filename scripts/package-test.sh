#!/bin/sh
# Builds the Debian package and checks it the way a distribution would: the
# package's own checks (lintian), the desktop entry, the AppStream metainfo,
# the manual page (renders without warnings and lists every option --help
# prints), the icons, and the program installed by it.
# Run after scripts/test.sh. As root it also installs the package with dpkg -i
# (and removes it again if it was not installed before); otherwise the checks
# run on the package unpacked into a scratch directory.
# Environment: GINRUMMY_BUILD_DIR (default: build).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${GINRUMMY_BUILD_DIR:-build}
case $build in /*) ;; *) build="$root/$build" ;; esac

# The checking tools, installed only when missing (as in setup.sh).
tools="lintian desktop-file-utils appstream man-db dpkg-dev file"
missing=
for p in $tools; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  case $status in ii*) ;; *) missing="$missing $p" ;; esac
done
if [ -n "$missing" ]; then
  sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086 # one word per package
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

fail() {
  echo "package-test: $*" >&2
  exit 1
}

cmake --build "$build" -j "$(nproc 2>/dev/null || echo 4)"
out="$build/package"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" -G DEB >/dev/null
deb=$(ls "$out"/gin-rummy_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "package-test: built $(basename "$deb")"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
usr="$scratch/root/usr"

# Libraries come from dpkg-shlibdeps; the font is the one dependency named by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-dejavu-core libsdl2-2.0-0 libcairo2 libc6; do
  case ", $depends," in *", $dep"[\ ,]*) ;; *) fail "Depends lacks $dep: $depends" ;; esac
done

lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings"

desktop-file-validate "$usr/share/applications/gin-rummy.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net "$usr"/share/metainfo/*.metainfo.xml || fail "the AppStream metainfo is not valid"

for size in 48 64 128 256 512; do
  file "$usr/share/icons/hicolor/${size}x$size/apps/gin-rummy.png" | grep -q "PNG image data, $size x $size," ||
    fail "no $size px icon"
done
file "$usr/share/icons/hicolor/scalable/apps/gin-rummy.svg" | grep -q "SVG" || fail "no scalable icon"

page="$usr/share/man/man6/gin-rummy.6.gz"
MANWIDTH=80 man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/page.err" || fail "the manual page does not render"
[ ! -s "$scratch/page.err" ] || fail "the manual page renders with warnings: $(cat "$scratch/page.err")"

if [ "$(id -u)" = 0 ]; then
  was_installed=$(dpkg-query -W -f='${db:Status-Abbrev}' gin-rummy 2>/dev/null || true)
  dpkg -i "$deb" >/dev/null
  program=$(dpkg -L gin-rummy | grep '/gin-rummy$' | grep -v '/share/' | head -n 1)
else
  was_installed=ii
  program="$usr/games/gin-rummy"
fi
shown=$("$program" --version)
[ "$shown" = "gin-rummy $version" ] || fail "$program --version says '$shown', the package is $version"

# Every option the program lists, and the one it keeps for screenshots.
options=$("$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u)
for option in $options --open-screen; do
  grep -qe "$option\b" "$scratch/page.txt" || fail "the manual page does not list $option"
done

case $was_installed in ii*) ;; *) dpkg -r gin-rummy >/dev/null ;; esac
echo "package-test: $(basename "$deb") is valid; $program --version: $shown"
