#!/usr/bin/env bash
# Installs what building, running and testing the game needs on Debian 12 (as root or with sudo).
# Only missing packages are installed, so a second run is quick.
#
#   bash tools/setup.sh          what the game, its tests and benchmarks need
#   bash tools/setup.sh --fuzz   that and clang 14 with its libFuzzer and sanitizer runtimes
#                                (the `fuzz` preset, tools/fuzz.sh)
#   bash tools/setup.sh --web    that and Emscripten, Chromium and what fetching the C libraries'
#                                source packages needs (the `web` preset, tools/web/build-deps.sh)
set -euo pipefail

fuzz=0
web=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    --web) web=1 ;;
    *) echo "setup: unknown option $arg (use --fuzz or --web)" >&2; exit 2 ;;
  esac
done

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # format and static checks (tools/check_format.sh, .clang-tidy)
  clang-format clang-tidy
  # engine and backends
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libopenal-dev libstb-dev libglm-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  # text: shaping, bidirectional order, line breaks (Thai words by dictionary), finding the
  # installed fonts
  libharfbuzz-dev libfribidi-dev libunibreak-dev libthai-dev libfontconfig-dev
  # reminders through the desktop's notification service
  libnotify-dev
  # OGG Vorbis: the game decodes its sounds with libvorbisfile; the asset tools encode them
  libvorbis-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev xvfb xauth
  # fonts: Latin, Cyrillic, Greek, Arabic, Hebrew, Thai, Devanagari, CJK; icons
  fonts-noto-core fonts-noto-cjk fonts-font-awesome
)
if ((fuzz)); then
  packages+=(clang-14 libclang-rt-14-dev)
fi
if ((web)); then
  # emcc and its optimizer; dpkg-dev unpacks source packages; the browser for the page's test
  packages+=(emscripten dpkg-dev chromium)
  # the build's font subsetter (tools/web/subset_fonts.py)
  packages+=(python3-fonttools)
  # npm installs the test's browser driver; it comes with Node.js (Debian's npm, or a Node.js
  # package that bundles it)
  command -v npm >/dev/null || packages+=(npm)
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  fi
fi

# The browser build compiles the C libraries from Debian's source packages: add a deb-src entry
# beside the binary one (same mirror, same key) once.
src_list=/etc/apt/sources.list.d/mower-src.sources
if ((web)) && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  mirror=$(grep -h '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1 | awk '{print $2}')
  mirror=${mirror:-http://deb.debian.org/debian}
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$mirror" | "${as_root[@]}" tee "$src_list" >/dev/null
  echo "setup: added $src_list"
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ "${need_update:-0}" = 1 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  fi
  echo "setup: all packages are installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ] && [ ${#as_root[@]} -eq 0 ]; then
  echo "setup: run as root or install sudo; missing: ${missing[*]}" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
