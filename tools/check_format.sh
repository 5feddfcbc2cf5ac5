#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what .clang-format makes of it.
# Usage: tools/check_format.sh [FILE...]   (no files: every tracked C/C++ file)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.h' '*.hpp' '*.c' '*.cpp')
fi

bad=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done

if [ ${#bad[@]} -gt 0 ]; then
  printf 'check_format: %d file(s) differ from .clang-format:\n' "${#bad[@]}" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "check_format: run clang-format -i on them (git clang-format formats only changed lines)" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
