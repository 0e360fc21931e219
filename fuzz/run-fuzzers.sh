#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs every fuzz target for a bounded number of executions, on a scratch copy of its corpus,
# with its dictionary and inputs of up to 65,534 bytes (a 32,767-unit command line). Prints each
# target's executions, time and outcome, and fails when any target fails; the input that broke
# it is kept and its path printed, to be added to fuzz/corpus/<target>/.
#
# Settings (environment):
#   FUZZ_RUNS       executions per target (default 1000000); FUZZ_RUNS_<target> for one target
#   FUZZ_JOBS       targets fuzzed at the same time (default 2, the CI machine's cores)
#   FUZZ_TARGETS    the targets to run, separated by blanks (default all)
#   FUZZ_BUILD_DIR  build here instead of the preset's build/fuzz (same settings)
#   FUZZ_KEEP       1: keep the scratch directory also when everything passed
#   FUZZ_MERGE      1: after a passing run, add the inputs that reach new code to fuzz/corpus
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${FUZZ_RUNS:-1000000}
jobs=${FUZZ_JOBS:-2}
# The slowest first, so that the parallel runs end at about the same time.
targets=(${FUZZ_TARGETS:-app_run options_usage cmdline_parse caller_quoting conversion wrap_text posix_command_text color_markup})

if [[ -n "${FUZZ_BUILD_DIR:-}" ]]; then
  build=$FUZZ_BUILD_DIR
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_SANITIZE=ON -DTOLVANE_FUZZ=ON >/dev/null
else
  build=$root/build/fuzz
  (cd "$root" && cmake --preset fuzz >/dev/null)
fi
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t"); done
if ! cmake --build "$build" -j "$(nproc)" --target "${build_targets[@]}" >"$build/fuzz-build.log" 2>&1; then
  tail -n 60 "$build/fuzz-build.log"
  echo "building the fuzz targets failed (log: $build/fuzz-build.log)"
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-fuzz.XXXXXX")
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

runs_for() {
  local own="FUZZ_RUNS_$1"
  echo "${!own:-$runs}"
}

run_target() {
  local t=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$root/fuzz/corpus/$t/"* "$dir/corpus/"
  local start=$SECONDS status=0
  "$build/fuzz/fuzz_$t" "$dir/corpus" -dict="$root/fuzz/dict/$t.dict" -runs="$(runs_for "$t")" \
    -max_len=65534 -timeout=30 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
    >"$dir/log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$dir/result"
}

start=$SECONDS
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait || true
total=$((SECONDS - start))

failed=0
printf '%-20s %12s %8s %8s %8s  %s\n' target executions seconds exec/s corpus outcome
for t in "${targets[@]}"; do
  dir=$work/$t
  read -r status seconds <"$dir/result"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -n 1)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  outcome=passed
  if [[ "$status" != 0 ]]; then
    outcome="FAILED (status $status)"
    failed=1
  elif [[ "${executions:-0}" -lt "$(runs_for "$t")" ]]; then
    outcome="FAILED (only ${executions:-0} executions)"
    failed=1
  fi
  printf '%-20s %12s %8s %8s %8s  %s\n' "$t" "${executions:-?}" "$seconds" "${rate:-?}" "$corpus" "$outcome"
done
echo "all targets: ${total} s with $jobs at a time"

if ((failed)); then
  for t in "${targets[@]}"; do
    read -r status _ <"$work/$t/result"
    [[ "$status" == 0 ]] && continue
    echo
    echo "---- $t: end of the log ($work/$t/log)"
    tail -n 40 "$work/$t/log"
    echo "---- inputs that broke it (add them to fuzz/corpus/$t/):"
    ls -1 "$work/$t/artifacts/"* 2>/dev/null || echo "(none saved)"
  done
  exit 1
fi
if [[ "${FUZZ_MERGE:-0}" == 1 ]]; then
  for t in "${targets[@]}"; do
    before=$(find "$root/fuzz/corpus/$t" -type f | wc -l)
    "$build/fuzz/fuzz_$t" -merge=1 -max_len=65534 "$root/fuzz/corpus/$t" "$work/$t/corpus" \
      >"$work/$t/merge.log" 2>&1
    echo "$t: $(( $(find "$root/fuzz/corpus/$t" -type f | wc -l) - before )) inputs added to fuzz/corpus/$t"
  done
fi
if [[ "${FUZZ_KEEP:-0}" == 1 ]]; then
  echo "scratch directory kept: $work"
else
  rm -rf "$work"
fi
