#!/usr/bin/env bash
# Installs what building, running and testing the game needs on Debian 12 (as root or with sudo).
# Only missing packages are installed, so a second run is quick.
set -euo pipefail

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
  # asset tools (music and sounds are synthesized and written as OGG Vorbis)
  libvorbis-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev xvfb xauth
  # fonts: Latin, Cyrillic, Greek, Arabic, Hebrew, Thai, Devanagari, CJK; icons
  fonts-noto-core fonts-noto-cjk fonts-font-awesome
)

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
