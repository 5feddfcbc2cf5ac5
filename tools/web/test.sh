#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium (web/test/play.mjs): the menu, a
# match steered by touch drags, a stored value over a reload, the fonts of an English and a
# Japanese page; saves docs/web.png and docs/web-ja.png.
# Needs `bash tools/setup.sh --web` once.
#
#   bash tools/web/test.sh          build the C libraries if missing, the web preset, then the test
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -f build/web-deps/lib/pkgconfig/harfbuzz.pc ] || bash tools/web/build-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"${JOBS:-4}"
(cd web && npm install --silent --no-audit --no-fund)
node web/test/play.mjs build/web/web docs/web.png
