#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium (web/test/play.mjs): the menu, the
# promotion icon from the local promotion server, a link and the browser's back button, a match
# steered by touch drags with its sound running, the back key out of it, a stored value over a
# reload, and the fonts of an English and a Japanese page (web-ja.png beside the screenshot).
# Needs `bash tools/setup.sh --web` once; the README's test command runs it after the
# native build (whose promo_server it uses).
#
#   bash tools/web/test.sh [SCREENSHOT]    default build/web/web.png (pass docs/web.png to renew it)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export JOBS="${JOBS:-$(nproc)}"
shot="${1:-build/web/web.png}"
step() { printf 'web test: %s (%(%H:%M:%S)T)\n' "$1" -1; }

step "web build (the C libraries first when missing)"
bash tools/web/build.sh
# The promotion server comes from the native build; build just it when that has not run.
promo=build/release/tools/promo_server/promo_server
if [ ! -x "$promo" ]; then
    step "promotion server"
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$JOBS" --target promo_server
fi
# playwright-core needs Node.js 20 or later (Debian 12's own is 18).
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
    echo "web test: the browser driver needs Node.js 20 or later; this is $(node -v 2>/dev/null || echo none)" >&2
    exit 1
fi
step "browser driver (npm ci)"
(cd web && npm ci --silent --no-audit --no-fund)
step "browser test"
mkdir -p "$(dirname "$shot")"
PROMO_SERVER="$root/$promo" node web/test/play.mjs build/web/web "$shot"
step "done"
