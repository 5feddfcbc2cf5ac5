#!/usr/bin/env bash
# Installs what building, running and testing the game needs on Debian 12 (as root or with sudo).
# Only missing packages are installed, so a second run is quick.
#
#   bash tools/setup.sh          what the game, its tests and benchmarks need
#   bash tools/setup.sh --fuzz   that and clang 14 with its libFuzzer and sanitizer runtimes
#                                (the `fuzz` preset, tools/fuzz.sh)
set -euo pipefail

fuzz=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) fuzz=1 ;;
    *) echo "setup: unknown option $arg (use --fuzz)" >&2; exit 2 ;;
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
  # text: shaping, bidirectional order, line breaks, finding the installed fonts
  libharfbuzz-dev libfribidi-dev libunibreak-dev libfontconfig-dev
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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages are installed"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "setup: run as root or install sudo; missing: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
