#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the game, engine and program sources.
# Usage: tools/check_tidy.sh [BUILD_DIR]   (default build/release; it needs compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check_tidy: no $build/compile_commands.json; configure first (cmake --preset release)" >&2
  exit 1
fi
jobs="$(nproc 2>/dev/null || echo 2)"
# GCC-only warning flags in the compile commands mean nothing to clang.
run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  "$(pwd)/(app|engine|field|frontend|localization|match|progression|sdk|services)/.*\.cpp$" \
  > "$build/clang-tidy.log" 2>&1 || {
  grep -E '(warning|error):' "$build/clang-tidy.log" | grep -v 'warnings generated' | sort -u >&2 || true
  echo "check_tidy: findings above (full output in $build/clang-tidy.log)" >&2
  exit 1
}
echo "check_tidy: clean"
