#!/usr/bin/env bash
# Builds the `fuzz` preset (clang 14, libFuzzer with the address and undefined-behaviour
# sanitizers) and runs each harness for a given time, starting from the seed corpora in
# fuzz/corpus/ (copied, so the tree stays as committed). Prints one line per harness with its
# runs and crashes; a crash leaves its input in the output folder it names.
#
#   tools/fuzz.sh               every harness for 30 s, one after another
#   tools/fuzz.sh 600 audio     one harness for 10 minutes
#   FUZZ_PARALLEL=4 tools/fuzz.sh 3600    up to four harnesses at once (each on one core)
#   FUZZ_NO_BUILD=1 tools/fuzz.sh ...     use the build as it stands
#
# Exit status 0 when no harness crashed, 1 when one did, other values when the build failed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(audio image locales promo runner scene text)
parallel="${FUZZ_PARALLEL:-1}"

cd "$root"
if [[ -z "${FUZZ_NO_BUILD:-}" ]]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/mower-fuzz.XXXXXX")"
echo "fuzz: ${targets[*]} for ${seconds} s each; output in $out"
export ASAN_OPTIONS="detect_leaks=1:malloc_context_size=20${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

run_one() {
  local name="$1"
  local dir="$out/$name"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -r "fuzz/corpus/$name/." "$dir/corpus/"
  local status=0
  # A second is long for one input of ours (the runner's frames are capped); 2 GB is far past
  # anything a sound or a picture may cost.
  "build/fuzz/fuzz/${name}_fuzz" "$dir/corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/" >"$dir/log" 2>&1 || status=$?
  local runs
  runs="$(grep -m1 '^stat::number_of_executed_units:' "$dir/log" | awk '{print $2}')"
  local crashes
  crashes="$(find "$dir/crashes" -type f | wc -l)"
  echo "fuzz: $name: ${runs:-0} runs in ${seconds} s, $crashes crashes (exit $status)" | tee "$dir/summary"
  [[ $status -eq 0 && $crashes -eq 0 ]]
}

failed=0
pids=()
names=()
for name in "${targets[@]}"; do
  [[ -x "build/fuzz/fuzz/${name}_fuzz" ]] || { echo "fuzz: no harness $name" >&2; exit 2; }
  run_one "$name" &
  pids+=($!)
  names+=("$name")
  # Keep at most $parallel harnesses running.
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || failed=1; done
done
while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done

if ((failed)); then
  echo "fuzz: FAILED: a harness crashed (inputs under $out/*/crashes, logs in $out/*/log)"
  exit 1
fi
echo "fuzz: clean"
