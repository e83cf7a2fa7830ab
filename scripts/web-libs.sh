#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, expat, freetype,
# pixman, fontconfig, cairo, SDL2, SDL2_ttf, nettle) to WebAssembly, static,
# into one prefix, from Debian's source packages. The prefix is kept between
# runs and keyed on this script's hash and the compiler's version, so a change
# here builds a fresh one; the last line printed is the prefix's path.
#
#   scripts/web-libs.sh            build (or reuse) the prefix
#   GINRUMMY_WEB_CACHE=DIR         where prefixes and sources live
#                                  (default: ~/.cache/gin-rummy-web)
#   GINRUMMY_WEB_JOBS=N            parallel jobs (default 4)
#
# Needs: emscripten, binaryen, gperf, dpkg-dev and a deb-src entry for apt
# (scripts/web-setup.sh makes both on a Debian machine).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${GINRUMMY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/gin-rummy-web}
jobs=${GINRUMMY_WEB_JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v emcc >/dev/null || { echo "web-libs: emcc not found (apt-get install emscripten)" >&2; exit 1; }
key=$( (sha256sum "$here/web-libs.sh" | cut -c1-16; emcc --version | head -1) | sha256sum | cut -c1-12)
prefix=$cache/libs-$key
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

# The source packages, pinned: the release pocket's versions where the
# security pocket's files are not on the mirror (see LICENSES-web.txt).
packages=(
  "zlib=1:1.2.13.dfsg-1 zlib_1.2.13.dfsg.orig.tar.bz2"
  "libpng1.6=1.6.39-2 libpng1.6_1.6.39.orig.tar.gz"
  "expat=2.5.0-1 expat_2.5.0.orig.tar.gz"
  "freetype=2.12.1+dfsg-5+deb12u4 freetype_2.12.1+dfsg.orig.tar.xz"
  "pixman=0.42.2-1 pixman_0.42.2.orig.tar.gz"
  "fontconfig=2.14.1-4 fontconfig_2.14.1.orig.tar.xz"
  "cairo=1.16.0-7 cairo_1.16.0.orig.tar.xz"
  "libsdl2=2.26.5+dfsg-1 libsdl2_2.26.5+dfsg.orig.tar.gz"
  "libsdl2-ttf=2.20.1+dfsg-2 libsdl2-ttf_2.20.1+dfsg.orig.tar.xz"
  "nettle=3.8.1-2 nettle_3.8.1.orig.tar.gz"
)
sources=$cache/sources
mkdir -p "$sources"
for entry in "${packages[@]}"; do
  read -r pin tarball <<<"$entry"
  [[ -f $sources/$tarball ]] && continue
  # Only the upstream tarball is used; a missing Debian diff on the mirror is no failure.
  (cd "$sources" && apt-get source --download-only "$pin" >"$sources/${pin%%=*}.log" 2>&1) || true
  if [[ ! -f $sources/$tarball ]]; then
    echo "web-libs: could not fetch $tarball (is there a deb-src entry? see scripts/web-setup.sh)" >&2
    tail -5 "$sources/${pin%%=*}.log" >&2
    exit 1
  fi
done

work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
export CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
log=$work/build.log
: >"$log"

unpack() {  # tarball -> prints the source directory
  local dir
  dir=$(tar -tf "$sources/$1" | head -1 | cut -d/ -f1)
  tar -xf "$sources/$1" -C "$work"
  echo "$work/$dir"
}

step() {  # name command... (output to the log; its tail on failure)
  local name=$1 started=$SECONDS
  shift
  echo "web-libs: $name" >&2
  # Run apart with errexit on: inside an if's condition bash would ignore it in
  # the step's functions, and a failed command before their last one would pass.
  (set -e; "$@") >>"$log" 2>&1 &
  if ! wait $!; then
    echo "web-libs: $name failed; the end of $log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  echo "web-libs: $name done in $((SECONDS - started)) s" >&2
}

cmake_lib() {  # source-dir options...
  local src=$1
  shift
  emcmake cmake -S "$src" -B "$src/build-wasm" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$src/build-wasm" -j"$jobs" && cmake --install "$src/build-wasm"
}

configure_lib() {  # source-dir make-subdir options...
  local src=$1 sub=$2
  shift 2
  (cd "$src" && emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten --disable-shared \
    --enable-static "$@" && emmake make -C "$sub" -j"$jobs" install)
}

build_zlib() {
  local src
  src=$(unpack zlib_1.2.13.dfsg.orig.tar.bz2)
  (cd "$src" && emconfigure ./configure --static --prefix="$prefix" && emmake make -j"$jobs" install)
}

build_libpng() {
  local src
  src=$(unpack libpng1.6_1.6.39.orig.tar.gz)
  cmake_lib "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=
}

build_expat() {
  local src
  src=$(unpack expat_2.5.0.orig.tar.gz)/expat  # a tree of the whole repository
  cmake_lib "$src" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
}

build_freetype() {
  local src
  src=$(unpack freetype_2.12.1+dfsg.orig.tar.xz)
  # zlib from the prefix: freetype's own copy would export the same names.
  cmake_lib "$src" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}

build_pixman() {
  local src
  src=$(unpack pixman_0.42.2.orig.tar.gz)
  cp "$src/config.sub" "$work/config.sub.new"  # newer than fontconfig's and cairo's, knows wasm32
  configure_lib "$src" pixman --disable-openmp --disable-loongson-mmi --disable-mmx --disable-sse2 --disable-ssse3 \
    --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon --disable-arm-iwmmxt \
    --disable-mips-dspr2 --disable-gtk --disable-libpng --disable-timers
  (cd "$src" && cp pixman-1.pc "$prefix/lib/pkgconfig/")
}

build_fontconfig() {
  local src
  src=$(unpack fontconfig_2.14.1.orig.tar.xz)
  cp "$work/config.sub.new" "$src/config.sub"
  # The page packs its own fonts.conf and fonts (FONTCONFIG_FILE points at it).
  # The library, its headers and its pkg-config file: the command-line tools are of no use here.
  configure_lib "$src" src --disable-docs --disable-cache-build --disable-nls --disable-rpath \
    --with-default-fonts=/fonts --with-cache-dir=/tmp/fontconfig-cache --with-expat="$prefix" \
    FREETYPE_CFLAGS="-I$prefix/include/freetype2" FREETYPE_LIBS="-L$prefix/lib -lfreetype -lz" &&
    (cd "$src" && emmake make -C fontconfig install && emmake make install-pkgconfigDATA)
}

# cairo 1.16 hands two-argument line_to functions to the spline code through
# its three-argument point callback type. Native calls tolerate the mismatch;
# WebAssembly traps on it, so each gets a three-argument forwarder.
patch_cairo() {
  python3 - "$1/src" <<'EOF'
import re, sys, pathlib
src = pathlib.Path(sys.argv[1])
def forwarders(name, funcs):
    path = src / name
    text = path.read_text()
    for f in funcs:
        wrapper = f + "_spline_point"
        text, n = re.subn(r"\(cairo_spline_add_point_func_t\)\s*" + f + r"\b", wrapper, text)
        assert n > 0, (name, f)
        first = text.index(wrapper)
        start = text.rindex("\nstatic ", 0, first) + 1
        text = (text[:start] + "static cairo_status_t\n" + wrapper +
                " (void *closure, const cairo_point_t *point, const cairo_slope_t *tangent)\n{\n"
                "    return " + f + " (closure, point);\n}\n\n" + text[start:])
    path.write_text(text)
forwarders("cairo-path-fill.c", ["_cairo_filler_line_to"])
forwarders("cairo-path-in-fill.c", ["_cairo_in_fill_line_to"])
forwarders("cairo-path-stroke.c", ["_cairo_stroker_line_to_dashed", "_cairo_stroker_line_to"])
forwarders("cairo-path-stroke-traps.c", ["line_to_dashed"])
# The flattening interpreter forwards to the caller's own line_to with its closure.
path = src / "cairo-path-fixed.c"
text = path.read_text()
text, n = re.subn(r"\(cairo_spline_add_point_func_t\)cpf->line_to,\s*cpf->closure,", "_cpf_spline_point, cpf,", text)
assert n == 1
start = text.index("static cairo_status_t\n_cpf_curve_to")
text = (text[:start] + "static cairo_status_t\n_cpf_spline_point (void *closure, const cairo_point_t *point, "
        "const cairo_slope_t *tangent)\n{\n    cpf_t *cpf = closure;\n    return cpf->line_to (cpf->closure, point);\n}\n\n"
        + text[start:])
path.write_text(text)
# What is left is cast from a function of the callback's own three arguments.
left = [p.name for p in src.glob("*.c")
        if re.search(r"\(cairo_spline_add_point_func_t\)\s*(?!_cairo_stroker_spline_to\b)\w", p.read_text())]
assert not left, left
# A function that calls setjmp makes each of its own calls through the
# runtime's JavaScript (that is how a longjmp finds it). The antialiasing
# scan converter's whole sweep was inlined into such a function, so every call
# it made went out to JavaScript and back; kept apart, only the one call does.
path = src / "cairo-tor-scan-converter.c"
text = path.read_text()
text, n = re.subn(r"\nI void\nglitter_scan_converter_render\(", "\nI __attribute__((noinline)) void\nglitter_scan_converter_render(", text)
assert n == 1
path.write_text(text)
EOF
}

build_cairo() {
  local src
  src=$(unpack cairo_1.16.0.orig.tar.xz)
  cp "$work/config.sub.new" "$src/build/config.sub"
  patch_cairo "$src"
  CFLAGS="$CFLAGS -DCAIRO_NO_MUTEX=1" ax_cv_c_float_words_bigendian=no configure_lib "$src" src \
    --enable-ft --enable-fc --enable-png --disable-xlib --disable-xlib-xrender --disable-xcb --disable-xcb-shm \
    --disable-quartz --disable-win32 --disable-gl --disable-glesv2 --disable-glesv3 --disable-egl --disable-glx \
    --disable-wgl --disable-script --disable-ps --disable-pdf --disable-svg --disable-interpreter --disable-trace \
    --disable-gobject --disable-valgrind --disable-symbol-lookup --disable-full-testing --disable-tee \
    --disable-xml --disable-drm --disable-directfb --disable-vg --disable-cogl --disable-os2 --disable-beos
  cp "$src"/src/cairo.pc "$src"/src/cairo-ft.pc "$src"/src/cairo-png.pc "$prefix/lib/pkgconfig/"
}

# SDL's GLES2 renderer compiles all its eighteen shaders when it starts, each
# waited for in turn: in a browser that is about 20 ms of the page's start. A
# shader is compiled anyway when a draw first needs it, so only the vertex
# shader is made up front (the game draws with two or three of the others).
patch_sdl2() {
  local file=$1/src/render/opengles2/SDL_render_gles2.c
  grep -q 'for (shader = 0; shader < GLES2_SHADER_FRAGMENT_TEXTURE_EXTERNAL_OES; ++shader) {' "$file" &&
    sed -i 's/for (shader = 0; shader < GLES2_SHADER_FRAGMENT_TEXTURE_EXTERNAL_OES; ++shader) {/for (shader = 0; shader <= GLES2_SHADER_VERTEX_DEFAULT; ++shader) {/' "$file"
}

build_sdl2() {
  local src
  src=$(unpack libsdl2_2.26.5+dfsg.orig.tar.gz)
  patch_sdl2 "$src"
  cmake_lib "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}

# SDL2_ttf lays out text with FreeType alone here, without a text shaper. The
# game's texts are its own: Latin with a few symbols. The desktop's shaper
# kerns none of it (the face's default script lists no Latin kerning), and the
# page's font has no old-style kerning table (web/web.cmake), so the labels come
# out the same, pixel for pixel. A shaper would cost the page 0.7 MB of code
# and some 10 ms of setting itself up as its first labels are drawn.
build_sdl2_ttf() {
  local src
  src=$(unpack libsdl2-ttf_2.20.1+dfsg.orig.tar.xz)
  cmake_lib "$src" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_INSTALL=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DCMAKE_THREAD_LIBS_INIT=
}

# The JSON library is header-only: Debian's own headers and CMake package serve.
copy_json() {
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
}

# Only the hash functions (no public-key half, which would need GMP), in C.
build_nettle() {
  local src
  src=$(unpack nettle_3.8.1.orig.tar.gz)
  (cd "$src" && emconfigure ./configure --prefix="$prefix" --host=wasm32-unknown-emscripten --disable-shared \
    --enable-static --disable-assembler --disable-public-key --disable-documentation --disable-openssl \
    --disable-fat && emmake make -j"$jobs" libnettle.a && emmake make install-headers install-static)
}

started=$SECONDS
# SDL2 needs none of the others and its configure checks run one by one: it
# builds beside the chain of the rest, with its own log.
(log=$work/sdl2.log && : >"$log" && step SDL2 build_sdl2) &
sdl2=$!
step zlib build_zlib
step libpng build_libpng
step expat build_expat
step freetype build_freetype
step pixman build_pixman
step fontconfig build_fontconfig
step cairo build_cairo
wait "$sdl2" || exit 1
step SDL2_ttf build_sdl2_ttf
step nettle build_nettle
step nlohmann-json copy_json
touch "$prefix/.complete"
rm -rf "$work"
echo "web-libs: all libraries built in $((SECONDS - started)) s" >&2
echo "$prefix"
