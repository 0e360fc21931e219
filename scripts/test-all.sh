#!/usr/bin/env bash
# The whole test suite: unit and end-to-end tests of the native build (valgrind included), the
# same under AddressSanitizer + UndefinedBehaviorSanitizer with GCC, the same with clang
# together with a bounded run of every fuzz target, and the Windows cross build run under Wine.
#   bash scripts/test-all.sh            everything
#   bash scripts/test-all.sh native     only the named configurations (native sanitize fuzz windows)
set -u
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh || exit 1

configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(native sanitize fuzz windows)
jobs=$(nproc 2>/dev/null || echo 2)

# One Wine prefix of our own for this run, with a persistent server so that each test program
# does not pay for starting one.
export WINEDEBUG=-all
export WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/tolvane-wine.XXXXXX")"
wineserver_bin=/usr/lib/wine/wineserver
stop_wine() { [ -x "$wineserver_bin" ] && WINEPREFIX="$WINEPREFIX" "$wineserver_bin" -k 2>/dev/null; rm -rf "$WINEPREFIX"; }
trap stop_wine EXIT

failed=()
for c in "${configs[@]}"; do
  echo "=== $c: configure and build"
  if ! cmake --preset "$c" >"build-$c.log" 2>&1 || ! cmake --build --preset "$c" -j "$jobs" >>"build-$c.log" 2>&1; then
    tail -n 40 "build-$c.log"
    failed+=("$c (build)")
    continue
  fi
  rm -f "build-$c.log"
  if [ "$c" = windows ] && [ -x "$wineserver_bin" ]; then
    # Creating the prefix takes a while; do it once, before the timed tests.
    "$wineserver_bin" -p
    cmake/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true
  fi
  echo "=== $c: test"
  # The fuzz preset is the clang build with both sanitizers: its ctest run is the whole suite
  # under clang's sanitizers, and then every fuzz target runs for a bounded number of inputs.
  ctest --preset "$c" -j "$jobs" || failed+=("$c")
  if [ "$c" = fuzz ]; then
    echo "=== $c: fuzz targets"
    FUZZ_JOBS=$jobs bash fuzz/run-fuzzers.sh || failed+=("$c (fuzzers)")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All test configurations passed: ${configs[*]}"
