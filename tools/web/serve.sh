#!/usr/bin/env bash
# Builds the browser version and serves it on this machine, beside the local promotion server
# (the address the game's build settings name), and opens it in Chromium in a phone-sized window
# when there is a display. Stop it with Ctrl-C. Needs `bash tools/setup.sh --web` once.
#
#   bash tools/web/serve.sh [PORT]     default 8000: http://127.0.0.1:PORT/mower.html
set -euo pipefail
cd "$(dirname "$0")/../.."
port="${1:-8000}"
bash tools/web/build.sh
promo=build/release/tools/promo_server/promo_server
if [ ! -x "$promo" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j"$(nproc)" --target promo_server
fi
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
"$promo" & pids+=($!)  # its default port; if that is taken, the game runs without the icon
python3 -m http.server --bind 127.0.0.1 -d build/web/web "$port" & pids+=($!)
url="http://127.0.0.1:$port/mower.html"
echo "serve: $url (Ctrl-C stops)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v chromium >/dev/null; then
    chromium --new-window --window-size=430,860 "--app=$url" >/dev/null 2>&1 &
fi
wait "${pids[1]}"
