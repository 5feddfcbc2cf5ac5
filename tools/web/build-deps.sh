#!/usr/bin/env bash
# Builds the C libraries the engine core needs (HarfBuzz, FriBidi, libunibreak, libogg,
# libvorbis) for the browser with emcc, from Debian's source packages (upstream sources plus
# Debian's patches), into a prefix with headers, static libraries and pkg-config files that the
# `web` preset reads. Header-only libraries (GLM, nlohmann-json, stb) are linked in from the
# installed -dev packages. Needs `bash tools/setup.sh --web` first (emscripten, dpkg-dev and a
# deb-src entry).
#
#   bash tools/web/build-deps.sh [PREFIX]      default PREFIX: build/web-deps
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="${1:-$root/build/web-deps}"
mkdir -p "$prefix"
prefix="$(cd "$prefix" && pwd)"
src="$prefix/src"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
jobs="${JOBS:-$(nproc)}"
cflags=(-O2 -w)

command -v emcc >/dev/null || { echo "build-deps: emcc not found; run: bash tools/setup.sh --web" >&2; exit 1; }
mkdir -p "$src" "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/obj"

# Source packages: fetch and unpack once (apt-get source applies Debian's patches).
fetch() {
    local pkg="$1" dir="$2"
    if [ ! -d "$src/$dir" ]; then
        (cd "$src" && apt-get source -qq "$pkg" >/dev/null) || {
            echo "build-deps: could not get the source package $pkg (is a deb-src entry set up? run tools/setup.sh --web)" >&2
            exit 1
        }
    fi
    [ -d "$src/$dir" ] || { echo "build-deps: $pkg did not unpack to $dir" >&2; exit 1; }
}

# Compiles the given sources in parallel and archives them into lib$1.a.
compile_lib() {
    local name="$1"; shift
    local cc="$1"; shift
    local -a flags=()
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    local obj="$prefix/obj/$name"
    rm -rf "$obj"; mkdir -p "$obj"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'f="$1"; shift; o="$0/$(basename "$f").o"; exec "$@" -c "$f" -o "$o"' "$obj" {} "$cc" "${cflags[@]}" "${flags[@]}"
    emar rcs "$prefix/lib/lib$name.a" "$obj"/*.o
}

pc() {  # name version cflags libs
    cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
Name: $1
Description: $1 built for the browser
Version: $2
Cflags: $3
Libs: $4
PC
}

# HarfBuzz: the single-file build.
fetch harfbuzz "harfbuzz-6.0.0+dfsg"
hb="$src/harfbuzz-6.0.0+dfsg/src"
mkdir -p "$prefix/include/harfbuzz"
cp "$hb"/hb.h "$hb"/hb-*.h "$prefix/include/harfbuzz/"
compile_lib harfbuzz em++ -std=c++11 -fno-exceptions -fno-rtti -DHB_NO_MT -- "$hb/harfbuzz.cc"
pc harfbuzz 6.0.0 "-I$prefix/include/harfbuzz" "-L$prefix/lib -lharfbuzz"

# FriBidi: the Unicode tables ship generated; only the configuration header is written here.
fetch fribidi "fribidi-1.0.8"
fb="$src/fribidi-1.0.8/lib"
mkdir -p "$prefix/include/fribidi"
sed -e 's/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//' \
    -e 's/@FRIBIDI_VERSION@/1.0.8/; s/@FRIBIDI_MAJOR_VERSION@/1/; s/@FRIBIDI_MINOR_VERSION@/0/' \
    -e 's/@FRIBIDI_MICRO_VERSION@/8/; s/@FRIBIDI_INTERFACE_VERSION@/4/g; s/@SIZEOF_INT@/4/' \
    -e 's/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//' "$fb/fribidi-config.h.in" > "$prefix/include/fribidi/fribidi-config.h"
cp "$fb"/fribidi*.h "$prefix/include/fribidi/"
compile_lib fribidi emcc -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DHAVE_STRINGIZE=1 -DFRIBIDI_LIB_STATIC \
    "-I$prefix/include/fribidi" "-I$fb" -- "$fb"/fribidi*.c
pc fribidi 1.0.8 "-I$prefix/include/fribidi -DFRIBIDI_LIB_STATIC" "-L$prefix/lib -lfribidi"

# libogg and libvorbis (the decoder and vorbisfile; the encoder is not needed in the game).
fetch libogg "libogg-1.3.5"
og="$src/libogg-1.3.5"
mkdir -p "$prefix/include/ogg"
sed -e 's/@INCLUDE_INTTYPES_H@/1/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/1/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' "$og/include/ogg/config_types.h.in" > "$prefix/include/ogg/config_types.h"
cp "$og"/include/ogg/ogg.h "$og"/include/ogg/os_types.h "$prefix/include/ogg/"
compile_lib ogg emcc "-I$prefix/include" -- "$og/src/framing.c" "$og/src/bitwise.c"
pc ogg 1.3.5 "-I$prefix/include" "-L$prefix/lib -logg"

fetch libvorbis "libvorbis-1.3.7"
vb="$src/libvorbis-1.3.7"
mkdir -p "$prefix/include/vorbis"
cp "$vb"/include/vorbis/codec.h "$vb"/include/vorbis/vorbisfile.h "$prefix/include/vorbis/"
vsrc=()
for f in mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0 res0 mapping0 \
         registry codebook sharedbook lookup bitrate vorbisfile; do vsrc+=("$vb/lib/$f.c"); done
compile_lib vorbis emcc "-I$prefix/include" "-I$vb/lib" -- "${vsrc[@]}"
pc vorbisfile 1.3.7 "-I$prefix/include" "-L$prefix/lib -lvorbis -logg"

# libunibreak: plain C.
if ! (cd "$src" && { [ -d libunibreak-1.1 ] || apt-get source -qq libunibreak >/dev/null 2>&1; }); then
    echo "build-deps: warning: the libunibreak source package could not be fetched; the web build breaks lines by its reduced rules" >&2
else
ub="$src/libunibreak-1.1/src"
cp "$ub"/linebreak.h "$ub"/linebreakdef.h "$ub"/unibreakdef.h "$ub"/wordbreak.h "$prefix/include/" 2>/dev/null || cp "$ub"/*.h "$prefix/include/"
compile_lib unibreak emcc "-I$ub" -- $(ls "$ub"/*.c | grep -v -e test -e filter_dup)
pc libunibreak 1.1 "-I$prefix/include" "-L$prefix/lib -lunibreak"
fi

# Header-only libraries from the installed -dev packages.
for h in glm nlohmann stb; do
    [ -d "/usr/include/$h" ] || { echo "build-deps: /usr/include/$h missing; run tools/setup.sh" >&2; exit 1; }
    ln -sfn "/usr/include/$h" "$prefix/include/$h"
done
echo "build-deps: done in $prefix"
