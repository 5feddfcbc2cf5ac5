#!/usr/bin/env bash
# The soak run: builds the sanitizer preset (address and undefined behaviour) and plays 200
# matches of seed 1 under it, split over SOAK_JOBS processes (`mower --simulate N --first K`,
# each a consecutive share of the match numbers). It fails on any sanitizer report (a leak at
# exit included), on a match that did not end by itself (end=cap), on a missing result line, and
# when, in any process with enough matches, the resident memory after its last matches has grown
# past a small margin over what it was once its first matches had warmed up (caches, pools and
# the sanitizer's own quarantine fill up early, so the first few matches are not the yardstick).
#
#   tools/soak.sh                 200 matches, seed 1, over half the cores (at most 8 processes)
#   SOAK_JOBS=1 tools/soak.sh     one process, as a single long run
#   SOAK_MATCHES=20 tools/soak.sh a shorter one
#   SOAK_BUILD=DIR tools/soak.sh  configure and build the preset into DIR instead of build/asan
#
# A process plays each of its matches from that match's own seed; what an earlier match in the
# same process leaves in the engine (reused object slots) can steer a match, so a run is
# reproducible for a given SOAK_JOBS rather than across values of it.
#
# Exit status 0 when clean, 1 when a check failed (the reason is printed), other values when
# the build failed. The program's output and its standard error are kept in the folder it names.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
matches="${SOAK_MATCHES:-200}"
seed="${SOAK_SEED:-1}"
cores="$(nproc 2>/dev/null || echo 2)"
default_jobs=$((cores / 2))
((default_jobs >= 1)) || default_jobs=1
((default_jobs <= 8)) || default_jobs=8
jobs="${SOAK_JOBS:-$default_jobs}"
((jobs >= 1)) || jobs=1
((jobs <= matches)) || jobs="$matches"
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
echo "soak: $matches matches, seed $seed, $jobs processes; output in $out"

# A small quarantine keeps the sanitizer's own memory flat after the warm-up.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:quarantine_size_mb=16:malloc_context_size=20${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
started=$SECONDS
pids=()
first=0
for ((j = 0; j < jobs; j++)); do
  share=$((matches / jobs + (j < matches % jobs ? 1 : 0)))
  MOWER_SIM_RSS=1 "$build/mower" --simulate "$share" --first "$first" --seed "$seed" \
    >"$out/stdout.$j" 2>"$out/stderr.$j" &
  pids+=($!)
  echo "$share" >"$out/share.$j"
  first=$((first + share))
done
statuses=()
for pid in "${pids[@]}"; do
  s=0
  wait "$pid" || s=$?
  statuses+=("$s")
done
elapsed=$((SECONDS - started))

fail() {
  echo "soak: FAILED: $*"
  exit 1
}

cat "$out"/stderr.* >"$out/stderr"
cat "$out"/stdout.* >"$out/stdout"
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$out/stderr"; then
  grep -E -m 20 -A 12 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$out/stderr" || true
  fail "a sanitizer reported a fault (see $out/stderr)"
fi
for ((j = 0; j < jobs; j++)); do
  [[ ${statuses[$j]} -eq 0 ]] || fail "process $j exited with status ${statuses[$j]} (see $out/stderr.$j)"
done

lines="$(grep -c '^match [0-9]*: end=' "$out/stdout" || true)"
[[ "$lines" -eq "$matches" ]] || fail "$lines result lines for $matches matches"
numbers="$(grep -o '^match [0-9]*' "$out/stdout" | sort -u | wc -l)"
[[ "$numbers" -eq "$matches" ]] || fail "the processes did not play $matches different matches"
caps="$(grep -c '^summary: .* end_cap=0$' "$out/stdout" || true)"
[[ "$caps" -eq "$jobs" ]] || fail "a match did not end by itself: $(grep '^summary' "$out/stdout" | grep -v 'end_cap=0$' | head -n 1)"

# Memory, per process: one "rss match=N kb=K" line per match on its standard error, taken in order.
checked=0
for ((j = 0; j < jobs; j++)); do
  share="$(cat "$out/share.$j")"
  ((share >= warmup + 2 * window)) || continue
  read -r firstkb lastkb < <(awk -v w="$warmup" -v n="$window" -v m="$share" '
    /^rss match=/ {
      i++; split($3, b, "="); kb = b[2] + 0;
      if (i > w && i <= w + n) { fs += kb; fc++ }
      if (i > m - n) { ls += kb; lc++ }
    }
    END { printf "%d %d\n", fc ? fs / fc : 0, lc ? ls / lc : 0 }' "$out/stderr.$j")
  limit=$((firstkb + firstkb * margin_pct / 100 + margin_kb))
  echo "soak: process $j ($share matches): resident memory after its matches $((warmup + 1))-$((warmup + window)):" \
    "${firstkb} kB; after its last $window: ${lastkb} kB (limit ${limit} kB)"
  ((firstkb > 0)) || fail "no memory lines from process $j"
  ((lastkb <= limit)) || fail "memory grew from ${firstkb} kB to ${lastkb} kB over process $j"
  checked=$((checked + 1))
done
((checked > 0)) || echo "soak: too few matches per process to compare memory (need $((warmup + 2 * window)) each)"

echo "soak: $matches matches in ${elapsed} s over $jobs processes"
echo "soak: clean"
