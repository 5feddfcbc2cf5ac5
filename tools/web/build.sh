#!/usr/bin/env bash
# Builds the browser version into build/web/web (mower.html, .js, .wasm, .data): the C libraries
# first when they are missing, then the `web` preset. Needs `bash tools/setup.sh --web` once.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -f build/web-deps/lib/pkgconfig/harfbuzz.pc ] || bash tools/web/build-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"${JOBS:-$(nproc)}"
