#!/usr/bin/env bash
# The soak run: builds the sanitizer preset (address and undefined behaviour) and plays
# `mower --simulate 200 --seed 1` under it. It fails on any sanitizer report (a leak at exit
# included), on a match that did not end by itself (end=cap), on a missing result line, and when
# the resident memory after the last matches has grown past a small margin over what it was
# once the first matches had warmed up (caches, pools and the sanitizer's own quarantine fill up
# early, so the first few matches are not the yardstick).
#
#   tools/soak.sh                 200 matches, seed 1
#   SOAK_MATCHES=20 tools/soak.sh a shorter one
#   SOAK_BUILD=DIR tools/soak.sh  configure and build the preset into DIR instead of build/asan
#
# Exit status 0 when clean, 1 when a check failed (the reason is printed), other values when
# the build failed. The program's output and its standard error are kept in the folder it names.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
matches="${SOAK_MATCHES:-200}"
seed="${SOAK_SEED:-1}"
warmup=10  # matches left out of the yardstick
window=5   # matches averaged at each end
margin_pct=10
margin_kb=16384

cd "$root"
if [[ -n "${SOAK_BUILD:-}" ]]; then
  build="$SOAK_BUILD"
  cmake --preset asan -B "$build"
  cmake --build "$build"
else
  build="build/asan"
  cmake --preset asan
  cmake --build --preset asan
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/mower-soak.XXXXXX")"
echo "soak: $matches matches, seed $seed; output in $out"

# A small quarantine keeps the sanitizer's own memory flat after the warm-up.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:quarantine_size_mb=16:malloc_context_size=20${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
status=0
MOWER_SIM_RSS=1 "$build/mower" --simulate "$matches" --seed "$seed" >"$out/stdout" 2>"$out/stderr" || status=$?

fail() {
  echo "soak: FAILED: $*"
  exit 1
}

if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$out/stderr"; then
  grep -E -m 20 -A 12 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$out/stderr" || true
  fail "a sanitizer reported a fault (see $out/stderr)"
fi
[[ $status -eq 0 ]] || fail "mower exited with status $status (see $out/stderr)"

lines="$(grep -c '^match [0-9]*: end=' "$out/stdout" || true)"
[[ "$lines" -eq "$matches" ]] || fail "$lines result lines for $matches matches"
grep -q '^summary: .* end_cap=0$' "$out/stdout" || fail "a match did not end by itself: $(tail -n 1 "$out/stdout")"

# Memory: one "rss match=N kb=K" line per match on standard error.
if ((matches >= warmup + 2 * window)); then
  read -r first last < <(awk -v w="$warmup" -v n="$window" -v m="$matches" '
    /^rss match=/ {
      split($2, a, "="); split($3, b, "=");
      i = a[2] + 0; kb = b[2] + 0;
      if (i > w && i <= w + n) { fs += kb; fc++ }
      if (i > m - n) { ls += kb; lc++ }
    }
    END { printf "%d %d\n", fc ? fs / fc : 0, lc ? ls / lc : 0 }' "$out/stderr")
  limit=$((first + first * margin_pct / 100 + margin_kb))
  echo "soak: resident memory after matches $((warmup + 1))-$((warmup + window)): ${first} kB;" \
    "after the last $window: ${last} kB (limit ${limit} kB)"
  ((first > 0)) || fail "no memory lines from the simulator"
  ((last <= limit)) || fail "memory grew from ${first} kB to ${last} kB over the run"
else
  echo "soak: too few matches to compare memory (need $((warmup + 2 * window)))"
fi

tail -n 1 "$out/stdout"
echo "soak: clean"
