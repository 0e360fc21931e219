#!/usr/bin/env bash
# The whole test suite: unit and end-to-end tests of the native build (valgrind, the installed
# tree and the packages included), the same under AddressSanitizer + UndefinedBehaviorSanitizer
# with GCC, the same with clang together with a short run of every fuzz target, and the Windows
# cross build run under Wine (its .zip included). It installs nothing: scripts/install-deps.sh
# does, once.
#   bash scripts/test-all.sh            everything
#   bash scripts/test-all.sh native     only the named configurations (native sanitize fuzz windows)
#
# Environment:
#   FUZZ_RUNS        executions per fuzz target (default 30000, about a minute on two cores;
#                    CI passes 1000000, the budget of fuzz/run-fuzzers.sh run on its own)
#   TOLVANE_JOBS     parallel build and test jobs (default: the CPUs this run may use)
#   TOLVANE_WERROR   ON: warnings as errors (default ON in CI, where CI is set, else OFF)
# Logs of each configure and build go to build/logs/.
set -u
cd "$(dirname "$0")/.."

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native sanitize fuzz windows)
jobs=${TOLVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}
werror=${TOLVANE_WERROR:-$([ -n "${CI:-}" ] && echo ON || echo OFF)}
export FUZZ_RUNS=${FUZZ_RUNS:-30000}
logs=build/logs
mkdir -p "$logs"

# One Wine prefix of our own for this run, with a persistent server so that each test program
# does not pay for starting one.
export WINEDEBUG=-all
export WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tolvane-wine.XXXXXX")"
wineserver_bin=/usr/lib/wine/wineserver
stop_wine() { [ -x "$wineserver_bin" ] && WINEPREFIX="$WINEPREFIX" "$wineserver_bin" -k 2>/dev/null; rm -rf "$WINEPREFIX"; }
trap stop_wine EXIT

start=$SECONDS
failed=()
for c in "${configs[@]}"; do
  t0=$SECONDS
  echo "=== $c: configure and build (log: $logs/build-$c.log)"
  # TOLVANE_TESTS=ON: a missing test dependency stops the configure instead of leaving tests out.
  if ! cmake --preset "$c" -DTOLVANE_TESTS=ON -DTOLVANE_WERROR="$werror" >"$logs/build-$c.log" 2>&1 ||
     ! cmake --build --preset "$c" -j "$jobs" >>"$logs/build-$c.log" 2>&1; then
    tail -n 40 "$logs/build-$c.log"
    echo "(missing packages? bash scripts/install-deps.sh installs them)"
    failed+=("$c (build)")
    continue
  fi
  if [ "$c" = windows ] && [ -x "$wineserver_bin" ]; then
    # Creating the prefix takes a while; do it once, before the timed tests.
    "$wineserver_bin" -p
    cmake/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true
  fi
  echo "=== $c: test"
  # The fuzz preset is the clang build with both sanitizers: its ctest run is the whole suite
  # under clang's sanitizers, and then every fuzz target runs for FUZZ_RUNS inputs.
  ctest --preset "$c" -j "$jobs" || failed+=("$c")
  if [ "$c" = fuzz ]; then
    echo "=== $c: fuzz targets, $FUZZ_RUNS executions each"
    FUZZ_JOBS=$jobs bash fuzz/run-fuzzers.sh || failed+=("$c (fuzzers)")
  fi
  echo "=== $c: $((SECONDS - t0)) s"
done

echo "=== all: $((SECONDS - start)) s with $jobs jobs"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test configurations passed: ${configs[*]}"
