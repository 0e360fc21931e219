#!/usr/bin/env bash
# Start-up and launch speed of tolvane, each figure measured side by side with the limit of its
# job (an anchor program that does the same job and nothing else) and given as a ratio.
#
# Run by hand; it is not part of the test suite and asserts nothing. The machines this runs on
# are shared and noisy, so every timed figure is taken in alternating rounds (A B, B A, A B ...),
# each round one hyperfine run of both commands; the figure is the median of the rounds' ratios
# of medians. A ratio holds where an absolute time does not. Every program is measured from an
# installed copy (see "installed" below), the launcher and its anchors alike.
#
#   bench/run-startup-bench.sh [--rounds N] [--runs N] [--no-wine] [--no-build] [--cpu LIST]
#                              [--out FILE] [--shared-libc]
#
#   --rounds N   alternating rounds of every comparison (default 10)
#   --runs N     runs of each command within a round (default 30; Wine uses half of it)
#   --no-wine    leave out the figures of the Windows build under Wine
#   --no-build   measure the builds as they are, without configuring or building
#   --cpu LIST   run every measured process on these CPUs (taskset -c LIST)
#   --out FILE   where the results go (default bench/RESULTS.md)
#   --shared-libc  measure the packagers' variant instead: the C++ runtime static, glibc shared
#                (-DTOLVANE_STATIC=OFF), built in build/startup-bench/native-shared-libc; no Wine
#                figures (the Windows program is the same); results by default in
#                bench/RESULTS-shared-libc.md
#
# Environment:
#   TOLVANE_NATIVE_BUILD  build directory of the native launcher (default build/startup-bench/native)
#   TOLVANE_WIN_BUILD     build directory of the Windows launcher (default build/startup-bench/windows)
#   BENCH_WORK            anchors, raw measurements and scratch files (default build/startup-bench)
#   BENCH_WINEPREFIX      the Wine prefix of the bench (default /tmp/tolvane-bench-wine)
#   PARSE_BENCH           a built Google Benchmark of the command-line parser to take the parse
#                         figures from (default: the target PARSE_BENCH_TARGET, cmdline_bench,
#                         built from bench/ when bench/CMakeLists.txt exists)
#
# Tools: hyperfine, /usr/bin/time, valgrind, gcc, python3; for Wine also MinGW-w64 and wine64
# (apt-get install hyperfine time valgrind gcc-mingw-w64-x86-64 wine64).
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HERE="$REPO/bench/startup"
STATS="$HERE/stats.py"

ROUNDS=10
RUNS=30
WITH_WINE=1
BUILD=1
CPU_LIST=""
OUT=""
SHARED_LIBC=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --no-wine) WITH_WINE=0; shift ;;
    --no-build) BUILD=0; shift ;;
    --cpu) CPU_LIST="$2"; shift 2 ;;
    --out) OUT="$2"; shift 2 ;;
    --shared-libc) SHARED_LIBC=1; WITH_WINE=0; shift ;;
    -h|--help) sed -n '2,30p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run-startup-bench.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
done
WINE_RUNS=$(( RUNS / 2 > 3 ? RUNS / 2 : 3 ))
NATIVE_CMAKE_ARGS=()
if [ "$SHARED_LIBC" = 1 ]; then
  NATIVE_CMAKE_ARGS=(-DTOLVANE_STATIC=OFF)
  : "${OUT:=$REPO/bench/RESULTS-shared-libc.md}"
fi
: "${OUT:=$REPO/bench/RESULTS.md}"

WORK="${BENCH_WORK:-$REPO/build/startup-bench}"
NATIVE_VARIANT=native
[ "$SHARED_LIBC" = 0 ] || NATIVE_VARIANT=native-shared-libc
NATIVE_BUILD="${TOLVANE_NATIVE_BUILD:-$WORK/$NATIVE_VARIANT}"
WIN_BUILD="${TOLVANE_WIN_BUILD:-$WORK/windows}"
ANCHORS="$WORK/anchors"
RAW="$WORK/raw"
ROWS="$RAW/rows.tsv"       # figure | anchor | ratio | lo-hi | target | result
PEERS="$RAW/peers.tsv"     # program | job | median ms | vs anchor
FACTS="$RAW/facts.txt"     # build facts and notes, Markdown list items
PIN=()
[ -n "$CPU_LIST" ] && PIN=(taskset -c "$CPU_LIST")

say() { printf '== %s\n' "$*" >&2; }
note() { printf -- '- %s\n' "$*" >>"$FACTS"; printf '   note: %s\n' "$*" >&2; }

need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "run-startup-bench.sh: $1 is missing (apt-get install $2)" >&2
  exit 1
}
need hyperfine hyperfine
need valgrind valgrind
need gcc gcc
need python3 python3
[ -x /usr/bin/time ] || { echo "run-startup-bench.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

WINE=""
if [ "$WITH_WINE" = 1 ]; then
  for candidate in "${WINE64:-}" /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
  done
  if [ -z "$WINE" ] || ! command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1; then
    echo "run-startup-bench.sh: Wine or MinGW-w64 is missing; the Wine figures are left out" >&2
    WITH_WINE=0
  fi
fi

rm -rf "$RAW"
mkdir -p "$ANCHORS" "$RAW"
: >"$ROWS"; : >"$PEERS"; : >"$FACTS"

# ---------------------------------------------------------------------------------------------
# Builds: the launcher (Release, as shipped) and the anchors.

build_launcher() {  # build_dir [cmake arguments...]
  local dir="$1"; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$REPO" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >"$dir.configure.log" 2>&1 \
      || { echo "configure of $dir failed, see $dir.configure.log" >&2; return 1; }
  fi
  cmake --build "$dir" -j "$(nproc)" --target tolvane >"$dir.build.log" 2>&1 \
    || { echo "build in $dir failed, see $dir.build.log" >&2; return 1; }
}

TOLVANE="$NATIVE_BUILD/app/tolvane"
TOLVANE_EXE="$WIN_BUILD/app/tolvane.exe"
if [ "$BUILD" = 1 ]; then
  say "building the launcher (native) in $NATIVE_BUILD"
  mkdir -p "$(dirname "$NATIVE_BUILD")"
  build_launcher "$NATIVE_BUILD" ${NATIVE_CMAKE_ARGS[@]+"${NATIVE_CMAKE_ARGS[@]}"} || true
  if [ "$WITH_WINE" = 1 ]; then
    say "building the launcher (Windows) in $WIN_BUILD"
    mkdir -p "$(dirname "$WIN_BUILD")"
    build_launcher "$WIN_BUILD" -DCMAKE_TOOLCHAIN_FILE="$REPO/cmake/mingw-w64-x86_64.cmake" || true
  fi
fi

say "building the anchors in $ANCHORS"
LINKED="$WORK/linked"
mkdir -p "$LINKED"
gcc -O2 -static -o "$LINKED/hello" "$HERE/hello.c"
gcc -O2 -static -o "$LINKED/spawn_wait" "$HERE/spawn_wait.c"
# The C++ runtime on its own, for the build facts: the same hello through iostream, once with
# the runtime as shared libraries and once fully static.
g++ -O2 -o "$LINKED/hello_cxx_shared" "$HERE/hello_cxx.cpp"
g++ -O2 -static -o "$LINKED/hello_cxx_static" "$HERE/hello_cxx.cpp"
if [ "$WITH_WINE" = 1 ]; then
  x86_64-w64-mingw32-gcc -O2 -o "$LINKED/hello.exe" "$HERE/hello.c"
  x86_64-w64-mingw32-gcc -O2 -o "$LINKED/shellexec_wait.exe" "$HERE/shellexec_wait.c" -lshell32
  x86_64-w64-mingw32-gcc -O2 -DWITH_COM -o "$LINKED/shellexec_wait_com.exe" "$HERE/shellexec_wait.c" -lshell32 -lole32
fi

# Every measured program runs from an installed copy (install(1), as a package or `make install`
# would place it), never from the file the linker has just written: the page cache keeps such a
# file in small pieces, and mapping those at start-up costs a large program up to a fifth more
# time than the same program installed. Anchors and launcher are treated alike.
INSTALLED="$WORK/installed"
mkdir -p "$INSTALLED"
for f in "$LINKED"/*; do install -m 755 "$f" "$ANCHORS/"; done
if [ -f "$TOLVANE" ]; then
  install -m 755 "$TOLVANE" "$INSTALLED/tolvane"
  TOLVANE="$INSTALLED/tolvane"
fi
if [ -f "$TOLVANE_EXE" ]; then
  install -m 755 "$TOLVANE_EXE" "$INSTALLED/tolvane.exe"
  TOLVANE_EXE="$INSTALLED/tolvane.exe"
fi
# A program that leaves a mark when it runs: proves that a launch-and-wait started it and
# returned only after it ended.
printf '#!/bin/sh\n: > "$0.ran"\n' >"$ANCHORS/mark"
chmod +x "$ANCHORS/mark"

# ---------------------------------------------------------------------------------------------
# Measuring helpers.

add_row() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$ROWS"; }

# verdict VALUE TARGET -> pass / FAIL
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t) ? "pass" : "FAIL" }'; }

# rounds ID NAME=COMMAND... : ROUNDS hyperfine runs of the commands, reversed every other round,
# exported to $RAW/ID-r.json. Extra hyperfine options go in HF_OPTS.
rounds() {
  local id="$1"; shift
  local -a names=() commands=() args
  local pair r i
  for pair in "$@"; do names+=("${pair%%=*}"); commands+=("${pair#*=}"); done
  for r in $(seq 1 "$ROUNDS"); do
    args=()
    if (( r % 2 )); then
      for (( i = 0; i < ${#names[@]}; i++ )); do args+=(-n "${names[i]}" "${commands[i]}"); done
    else
      for (( i = ${#names[@]} - 1; i >= 0; i-- )); do args+=(-n "${names[i]}" "${commands[i]}"); done
    fi
    # A run that fails (a command that exits non-zero once, as Wine now and then does while it
    # settles) is tried once more before the comparison is given up.
    "${PIN[@]}" hyperfine -N --style none --warmup "${HF_WARMUP:-3}" --runs "${HF_RUNS:-$RUNS}" \
      ${HF_OPTS:-} --export-json "$RAW/$id-$r.json" "${args[@]}" >/dev/null 2>>"$RAW/hyperfine.log" \
    || "${PIN[@]}" hyperfine -N --style none --warmup "${HF_WARMUP:-3}" --runs "${HF_RUNS:-$RUNS}" \
      ${HF_OPTS:-} --export-json "$RAW/$id-$r.json" "${args[@]}" >/dev/null 2>>"$RAW/hyperfine.log" \
    || { echo "round $r of $id failed twice, see $RAW/hyperfine.log" >&2; return 1; }
  done
}

# timed FIGURE ANCHOR TARGET ID COMMAND_A COMMAND_B: one row, the ratio A / B.
timed() {
  local figure="$1" anchor="$2" target="$3" id="$4" a="$5" b="$6"
  say "$figure  vs  $anchor"
  if ! rounds "$id" "A=$a" "B=$b"; then
    add_row "$figure" "$anchor" "n/a" "a command failed, see $RAW/hyperfine.log" "<= ${target}x" "not measured"
    return 0
  fi
  local ratio lo hi ma mb
  read -r ratio lo hi ma mb < <(python3 "$STATS" ratio A B "$RAW/$id"-*.json)
  add_row "$figure" "$anchor" "$(printf '%.2fx' "$ratio")" "$(printf '%.2f-%.2f (%.3f / %.3f ms)' "$lo" "$hi" "$ma" "$mb")" \
    "<= ${target}x" "$(verdict "$ratio" "$target")"
}

skip_row() { add_row "$1" "$2" "n/a" "$4" "$3" "not measured"; }

# ---------------------------------------------------------------------------------------------
# Checks: a figure of a launcher that does not do the job is no figure.

LAUNCHER_OK=1
LAUNCHER_WHY=""
if [ ! -x "$TOLVANE" ]; then
  LAUNCHER_OK=0; LAUNCHER_WHY="no launcher at $TOLVANE"
elif ! version_text="$("$TOLVANE" --version 2>&1)" || [ -z "$version_text" ]; then
  LAUNCHER_OK=0; LAUNCHER_WHY="tolvane --version prints nothing or fails"
elif [ -z "$("$TOLVANE" --help 2>&1 || true)" ]; then
  LAUNCHER_OK=0; LAUNCHER_WHY="tolvane --help prints nothing"
fi

# The launch-and-wait is written "tolvane /bin/true -w": a free argument right after a bare -w
# is taken as the value of -w, so "tolvane -w /bin/true" is an invalid -w value by design.
WAIT_OK=0
WAIT_WHY=""
if [ "$LAUNCHER_OK" = 1 ]; then
  rm -f "$ANCHORS/mark.ran"
  if "$TOLVANE" "$ANCHORS/mark" -w >/dev/null 2>&1 && [ -e "$ANCHORS/mark.ran" ]; then
    WAIT_OK=1
  else
    WAIT_WHY="tolvane PROGRAM -w did not start and wait for the program"
  fi
else
  WAIT_WHY="$LAUNCHER_WHY"
fi

# ---------------------------------------------------------------------------------------------
# Native figures.

if [ "$LAUNCHER_OK" = 1 ]; then
  timed "tolvane --version" "static C hello-world" 1.30 version "$TOLVANE --version" "$ANCHORS/hello"
else
  skip_row "tolvane --version" "static C hello-world" "<= 1.30x" "$LAUNCHER_WHY"
fi

if [ "$WAIT_OK" = 1 ]; then
  timed "tolvane /bin/true -w" "posix_spawn + waitpid launcher" 1.15 wait \
    "$TOLVANE /bin/true -w" "$ANCHORS/spawn_wait /bin/true"
else
  skip_row "tolvane /bin/true -w" "posix_spawn + waitpid launcher" "<= 1.15x" "$WAIT_WHY"
fi

if [ "$LAUNCHER_OK" = 1 ]; then
  timed "tolvane --help >/dev/null" "static C hello-world" 1.40 help "$TOLVANE --help" "$ANCHORS/hello"
  timed "tolvane --help >/dev/null" "tolvane --version" 1.15 help-version "$TOLVANE --help" "$TOLVANE --version"
else
  skip_row "tolvane --help >/dev/null" "static C hello-world" "<= 1.40x" "$LAUNCHER_WHY"
  skip_row "tolvane --help >/dev/null" "tolvane --version" "<= 1.15x" "$LAUNCHER_WHY"
fi

# --- Parse cost per argument -------------------------------------------------------------------
# From the parser's own Google Benchmark when there is one; otherwise from the launcher binary:
# linearity by instruction counts (valgrind; exact, free of noise) and the cost per argument in
# time from the difference to the same command line without the extra arguments.

parse_rows() {  # SOURCE then lines "N us_per_arg_or_empty linearity_metric" on stdin
  local source="$1" n us metric prev_n="" prev_metric="" growth
  while read -r n us metric; do
    if [ -n "$us" ] && [ "$us" != "-" ]; then
      add_row "parse cost at $n arguments" "itself, per argument ($source)" "$(printf '%.3f us/arg' "$us")" "" \
        "<= 0.5 us/arg" "$(verdict "$us" 0.5)"
    fi
    if [ -n "$prev_n" ]; then
      # Growth of the cost per argument, as a factor per tenfold of arguments (10 -> 1,000 is
      # two tenfolds: its growth is taken to the power 1/2).
      read -r growth per_tenfold < <(awk -v a="$metric" -v b="$prev_metric" -v n="$n" -v p="$prev_n" \
        'BEGIN { g = a / b; printf "%.3f %.3f\n", g, exp(log(g) / (log(n / p) / log(10))) }')
      add_row "parse cost per argument, $prev_n -> $n arguments" "itself ($source)" "$(printf '%.2fx per tenfold' "$per_tenfold")" \
        "$(printf '%.2fx in all' "$growth")" "<= 1.5x per tenfold" "$(verdict "$per_tenfold" 1.5)"
    fi
    prev_n="$n"; prev_metric="$metric"
  done
}

# Repeated "-d DIR" pairs: a registered option with its value, the common shape of an argument
# pair; with repeats allowed the last one wins, and the launcher's output does not grow with them.
parse_args() { local i; for (( i = 0; i < $1 / 2; i++ )); do printf ' -d .'; done; }

PARSE_DONE=0
PARSE_TARGET="${PARSE_BENCH_TARGET:-cmdline_bench}"
if [ -z "${PARSE_BENCH:-}" ] && [ -f "$REPO/bench/CMakeLists.txt" ] && [ "$BUILD" = 1 ]; then
  say "building the parser benchmark ($PARSE_TARGET) in $WORK/gbench"
  if cmake -S "$REPO" -B "$WORK/gbench" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOLVANE_BENCHMARKS=ON \
       >"$WORK/gbench.configure.log" 2>&1 \
     && cmake --build "$WORK/gbench" -j "$(nproc)" --target "$PARSE_TARGET" >"$WORK/gbench.build.log" 2>&1; then
    PARSE_BENCH="$WORK/gbench/bench/$PARSE_TARGET"
  else
    note "the parser benchmark did not build (see $WORK/gbench.build.log); parse cost taken from the binary"
  fi
fi
if [ -n "${PARSE_BENCH:-}" ] && [ -x "$PARSE_BENCH" ]; then
  say "parse cost from $PARSE_BENCH"
  run_gbench() {
    "${PIN[@]}" "$PARSE_BENCH" --benchmark_format=json --benchmark_repetitions=5 "$@" \
      >"$RAW/gbench.json" 2>"$RAW/gbench.err" || true
    python3 "$STATS" gbench "$RAW/gbench.json" >"$RAW/gbench.txt" 2>>"$RAW/gbench.err"
  }
  # Only the family that counts arguments, when it is there under that name; else everything.
  if run_gbench --benchmark_filter="${PARSE_BENCH_FILTER:-ArgumentCount}" || run_gbench; then
    note "parse figures from $(basename "$PARSE_BENCH"), family $(sed -n 's/^#family //p' "$RAW/gbench.txt")"
    grep -v '^#' "$RAW/gbench.txt" | awk '{ print $1, $2, $2 }' | parse_rows "Google Benchmark"
    PARSE_DONE=1
  else
    note "the parser benchmark gave no usable sizes: $(tail -n 1 "$RAW/gbench.err")"
  fi
fi
if [ "$PARSE_DONE" = 0 ] && [ "$LAUNCHER_OK" = 1 ]; then
  say "parse cost from the launcher binary (tolvane --version -d . ...)"
  instructions() {  # instruction count of one run
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null \
      | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  base_ir=$(instructions "$TOLVANE" --version)
  for n in 10 1000 10000; do
    # shellcheck disable=SC2046
    ir=$(instructions "$TOLVANE" --version $(parse_args "$n"))
    ir_per_arg=$(awk -v a="$ir" -v b="$base_ir" -v n="$n" 'BEGIN { printf "%.1f", (a - b) / n }')
    us="-"
    if [ "$n" -ge 1000 ]; then
      extra="$(parse_args "$n")"
      if rounds "parse-$n" "TN=$TOLVANE --version$extra" "T0=$TOLVANE --version" \
           "HN=$ANCHORS/hello$extra" "H0=$ANCHORS/hello"; then
        read -r us _ < <(python3 "$STATS" perarg "$n" "$RAW/parse-$n"-*.json)
      fi
    fi
    echo "$n $us $ir_per_arg"
    echo "$n $us $ir_per_arg instructions/arg" >>"$RAW/parse-binary.txt"
  done | parse_rows "binary; growth by instruction count"
  note "parse cost from the binary: instructions per argument at 10, 1,000, 10,000 arguments: $(awk '{ printf "%s%s", sep, $3; sep=", " }' "$RAW/parse-binary.txt"); time per argument only at 1,000 and 10,000, where it stands above the noise, less what the system charges the static hello-world for the same arguments"
elif [ "$PARSE_DONE" = 0 ]; then
  skip_row "parse cost at 10, 1,000, 10,000 arguments" "itself, per argument" "<= 0.5 us/arg, <= 1.5x per tenfold" "$LAUNCHER_WHY"
fi

# --- Peak memory and stripped size ------------------------------------------------------------

if [ "$LAUNCHER_OK" = 1 ]; then
  say "peak memory"
  : >"$RAW/rss-a"; : >"$RAW/rss-b"
  for r in $(seq 1 "$ROUNDS"); do
    /usr/bin/time -f %M -o "$RAW/t" "$TOLVANE" --version >/dev/null; cat "$RAW/t" >>"$RAW/rss-a"
    /usr/bin/time -f %M -o "$RAW/t" "$ANCHORS/hello" >/dev/null; cat "$RAW/t" >>"$RAW/rss-b"
  done
  read -r ratio lo hi ma mb < <(python3 "$STATS" samples "$RAW/rss-a" "$RAW/rss-b")
  add_row "peak memory (max RSS), tolvane --version" "static C hello-world" "$(printf '%.2fx' "$ratio")" \
    "$(printf '%.0f / %.0f KiB' "$ma" "$mb")" "<= 3x" "$(verdict "$ratio" 3)"

  strip -o "$RAW/tolvane.stripped" "$TOLVANE"
  strip -o "$RAW/hello.stripped" "$ANCHORS/hello"
  size_a=$(stat -c %s "$RAW/tolvane.stripped"); size_b=$(stat -c %s "$RAW/hello.stripped")
  ratio=$(awk -v a="$size_a" -v b="$size_b" 'BEGIN { printf "%.4f", a / b }')
  add_row "stripped size" "static C hello-world" "$(printf '%.2fx' "$ratio")" "$size_a / $size_b bytes" \
    "<= 3x" "$(verdict "$ratio" 3)"
else
  skip_row "peak memory" "static C hello-world" "<= 3x" "$LAUNCHER_WHY"
  skip_row "stripped size" "static C hello-world" "<= 3x" "$LAUNCHER_WHY"
fi

# ---------------------------------------------------------------------------------------------
# Under Wine, on a prefix and a persistent wineserver of the bench's own.

WINESERVER=""
stop_wineserver() {
  if [ -n "$WINESERVER" ]; then WINEPREFIX="$BENCH_WINEPREFIX" "$WINESERVER" -k 2>/dev/null || true; fi
}
if [ "$WITH_WINE" = 1 ]; then
  export BENCH_WINEPREFIX="${BENCH_WINEPREFIX:-/tmp/tolvane-bench-wine}"
  export WINEPREFIX="$BENCH_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  WINESERVER="$(dirname "$WINE")/wineserver"
  [ -x "$WINESERVER" ] || WINESERVER="$(command -v wineserver || true)"
  mkdir -p "$WINEPREFIX"
  trap stop_wineserver EXIT
  say "wine: persistent wineserver on $WINEPREFIX (the first run sets the prefix up)"
  "$WINESERVER" -p 2>/dev/null || true   # already running for this prefix is as good
  "$WINE" "$ANCHORS/hello.exe" >/dev/null 2>&1 || true
  HF_RUNS=$WINE_RUNS

  EXE_OK=1; EXE_WHY=""
  if [ ! -f "$TOLVANE_EXE" ]; then
    EXE_OK=0; EXE_WHY="no launcher at $TOLVANE_EXE"
  elif [ -z "$("$WINE" "$TOLVANE_EXE" --version 2>/dev/null || true)" ]; then
    EXE_OK=0; EXE_WHY="tolvane.exe --version prints nothing or fails under Wine"
  fi
  if [ "$EXE_OK" = 1 ]; then
    HF_RUNS=$WINE_RUNS timed "wine: tolvane.exe --version" "MinGW C hello.exe" 1.25 wine-version \
      "$WINE $TOLVANE_EXE --version" "$WINE $ANCHORS/hello.exe"
  else
    skip_row "wine: tolvane.exe --version" "MinGW C hello.exe" "<= 1.25x" "$EXE_WHY"
  fi

  # cmd.exe /c exit 0, started through the shell and waited for. The launcher's form puts -w
  # last, after the parameters, for the reason given at the native figure.
  if [ "$EXE_OK" = 1 ] && "$WINE" "$TOLVANE_EXE" cmd.exe -p "/c exit 0" -w >/dev/null 2>&1; then
    HF_RUNS=$WINE_RUNS timed "wine: tolvane.exe cmd.exe -p \"/c exit 0\" -w" "ShellExecuteExW + wait caller" 1.10 \
      wine-launch "$WINE $TOLVANE_EXE cmd.exe -p '/c exit 0' -w" "$WINE $ANCHORS/shellexec_wait.exe cmd.exe '/c exit 0'"
    # The launcher initialises COM before the call, as the shell asks of a caller whose verb a
    # shell extension may carry out; the bare anchor above skips that. The same job with COM
    # initialised first is the limit of what the launcher has to do, and gets its own row.
    if HF_RUNS=$WINE_RUNS rounds wine-com "T=$WINE $TOLVANE_EXE cmd.exe -p '/c exit 0' -w" \
         "C=$WINE $ANCHORS/shellexec_wait_com.exe cmd.exe '/c exit 0'" \
         "A=$WINE $ANCHORS/shellexec_wait.exe cmd.exe '/c exit 0'"; then
      read -r r_ta lo hi ma mb < <(python3 "$STATS" ratio T C "$RAW"/wine-com-*.json)
      read -r r_ca _ < <(python3 "$STATS" ratio C A "$RAW"/wine-com-*.json)
      add_row "wine: tolvane.exe cmd.exe -p \"/c exit 0\" -w" "the same caller, COM initialised first" \
        "$(printf '%.2fx' "$r_ta")" "$(printf '%.2f-%.2f (%.3f / %.3f ms)' "$lo" "$hi" "$ma" "$mb")" \
        "<= 1.10x" "$(verdict "$r_ta" 1.10)"
      note "wine launch: initialising COM first makes the anchor $(printf '%.2fx' "$r_ca") of the bare anchor"
    fi
  else
    skip_row "wine: tolvane.exe cmd.exe -p \"/c exit 0\" -w" "ShellExecuteExW + wait caller" "<= 1.10x" \
      "${EXE_WHY:-the launch through tolvane.exe failed under Wine}"
  fi
  unset HF_RUNS
else
  skip_row "wine: tolvane.exe --version" "MinGW C hello.exe" "<= 1.25x" "Wine figures left out"
  skip_row "wine: launch and wait of cmd.exe /c exit 0" "ShellExecuteExW + wait caller" "<= 1.10x" "Wine figures left out"
fi

# ---------------------------------------------------------------------------------------------
# Peers: other ways to do the same jobs, for the README's table. Each group is measured in the
# same alternating rounds with its anchor.

peer_group() {  # ID JOB ANCHOR_NAME NAME=COMMAND... (the anchor among them)
  local id="$1" job="$2" anchor="$3"; shift 3
  rounds "$id" "$@" || { note "peers ($job): a command failed, see $RAW/hyperfine.log"; return 0; }
  local pair name median ratio
  for pair in "$@"; do
    name="${pair%%=*}"
    read -r median ratio < <(python3 "$STATS" peer "$name" "$anchor" "$RAW/$id"-*.json)
    printf '%s\t%s\t%.3f\t%.2fx\n' "$name" "$job" "$median" "$ratio" >>"$PEERS"
  done
}

say "peers: start /bin/true and wait"
declare -a group=("spawn_wait=$ANCHORS/spawn_wait /bin/true")
[ "$WAIT_OK" = 1 ] && group+=("tolvane=$TOLVANE /bin/true -w")
PYTHON="$(python3 -c 'import sys; print(sys.executable)' 2>/dev/null || true)"
if [ -n "$PYTHON" ]; then
  group+=("python subprocess.run=$PYTHON -c \"import subprocess; subprocess.run(['/bin/true'])\"")
else
  note "python3 not installed: its peer row is left out"
fi
if command -v node >/dev/null 2>&1; then
  group+=("node spawnSync=$(command -v node) -e \"require('child_process').spawnSync('/bin/true')\"")
else
  note "node not installed: its peer row is left out"
fi
peer_group peers-wait "start /bin/true and wait" spawn_wait "${group[@]}"

# The desktop openers hand an item to its handler and return. A private XDG setup maps text
# files to a handler that runs /bin/true, so nothing on the machine is opened.
XDG="$WORK/xdg"
mkdir -p "$XDG/data/applications" "$XDG/config" "$XDG/cache" "$XDG/runtime"
chmod 700 "$XDG/runtime"
printf '[Desktop Entry]\nType=Application\nName=Bench no-op handler\nExec=/bin/true %%f\nMimeType=text/plain;\nNoDisplay=true\n' \
  >"$XDG/data/applications/bench-true.desktop"
printf '[Default Applications]\ntext/plain=bench-true.desktop\n' >"$XDG/config/mimeapps.list"
echo "an item for the openers" >"$XDG/item.txt"
say "peers: hand an item to the desktop opener"
group=("spawn_wait=$ANCHORS/spawn_wait /bin/true")
if command -v gio >/dev/null 2>&1; then group+=("gio open=$(command -v gio) open $XDG/item.txt"); else note "gio not installed: its peer row is left out"; fi
if command -v xdg-open >/dev/null 2>&1; then
  group+=("xdg-open=$(command -v xdg-open) $XDG/item.txt")
  [ "$LAUNCHER_OK" = 1 ] && group+=("tolvane (to xdg-open)=$TOLVANE $XDG/item.txt")
else
  note "xdg-open not installed (package xdg-utils): its peer row and tolvane's own opener row are left out"
fi
if [ "${#group[@]}" -gt 1 ]; then
  HOME="$XDG" XDG_DATA_HOME="$XDG/data" XDG_CONFIG_HOME="$XDG/config" XDG_CACHE_HOME="$XDG/cache" \
    XDG_RUNTIME_DIR="$XDG/runtime" XDG_DATA_DIRS="$XDG/data:/usr/share" XDG_CURRENT_DESKTOP="" \
    peer_group peers-open "hand item.txt to its handler" spawn_wait "${group[@]}"
fi

# ---------------------------------------------------------------------------------------------
# Build facts: what the figures rest on.

say "build facts"
if rounds runtime "C++ shared=$ANCHORS/hello_cxx_shared" "C++ static=$ANCHORS/hello_cxx_static" "C=$ANCHORS/hello"; then
  read -r r_shared _ < <(python3 "$STATS" ratio "C++ shared" C "$RAW"/runtime-*.json)
  read -r r_static _ < <(python3 "$STATS" ratio "C++ static" C "$RAW"/runtime-*.json)
  note "the C++ runtime alone (an iostream hello against the static C hello): $(printf '%.2fx' "$r_shared") with libstdc++ as a shared library, $(printf '%.2fx' "$r_static") fully static"
fi
if [ -x "$TOLVANE" ]; then
  needed=$(readelf -d "$TOLVANE" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd ' ' -)
  note "tolvane (native) needs: ${needed:-nothing (static)}; $(file -b "$TOLVANE" | cut -d, -f1-2)"
  case "$needed" in *libstdc++*) note "tolvane loads libstdc++ as a shared library: the start-up floor is then the shared C++ runtime above" ;; esac
  if [ "$LAUNCHER_OK" = 1 ]; then
    ir_t=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$TOLVANE" --version 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    ir_h=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$ANCHORS/hello" 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
    # memcheck cannot watch the allocator of a static program; the pages a run touches for the
    # first time (minor faults) tell what its memory costs at start-up.
    pf_t=$(/usr/bin/time -f %R "$TOLVANE" --version 2>&1 >/dev/null | tail -n 1)
    pf_th=$(/usr/bin/time -f %R "$TOLVANE" --help 2>&1 >/dev/null | tail -n 1)
    pf_h=$(/usr/bin/time -f %R "$ANCHORS/hello" 2>&1 >/dev/null | tail -n 1)
    note "instructions (valgrind): tolvane --version $ir_t, static C hello $ir_h; minor page faults: tolvane --version $pf_t, tolvane --help $pf_th, static C hello $pf_h"
  fi
fi
if [ "$LAUNCHER_OK" = 1 ] && command -v strace >/dev/null 2>&1; then
  strace -f -o "$RAW/strace-version.txt" "$TOLVANE" --version >/dev/null 2>&1 || true
  strace -f -o "$RAW/strace-help.txt" "$TOLVANE" --help >/dev/null 2>&1 || true
  opened=$(sed -n 's/.*open\(at\)\{0,1\}(\(AT_FDCWD, \)\{0,1\}"\([^"]*\)".*/\3/p' "$RAW/strace-version.txt" \
    | { grep -v -e '^/etc/ld\.so' -e '\.so[.0-9]*$' || true; } | sort -u | paste -sd ' ' -)
  note "files tolvane --version opens (beyond the loader's): ${opened:-none}"
  note "write calls: $(grep -c '^[0-9]* *write(1,' "$RAW/strace-version.txt") for tolvane --version, $(grep -c '^[0-9]* *write(1,' "$RAW/strace-help.txt") for tolvane --help ($("$TOLVANE" --help | wc -c) bytes) into /dev/null"
fi
if [ "$WITH_WINE" = 1 ] && [ -f "$TOLVANE_EXE" ]; then
  dlls=$(x86_64-w64-mingw32-objdump -p "$TOLVANE_EXE" | sed -n 's/.*DLL Name: //p' | paste -sd ' ' -)
  note "tolvane.exe imports at load time: $dlls"
  case "$(echo "$dlls" | tr '[:lower:]' '[:upper:]')" in
    *USER32*|*SHELL32*) note "tolvane.exe imports USER32 or SHELL32 statically: every run, --version included, pays for loading them" ;;
  esac
  loaded=$(WINEDEBUG=+loaddll "$WINE" "$TOLVANE_EXE" --version 2>&1 >/dev/null \
    | sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' | sed 's/.*\\//' | paste -sd ' ' -)
  loaded_hello=$(WINEDEBUG=+loaddll "$WINE" "$ANCHORS/hello.exe" 2>&1 >/dev/null \
    | sed -n 's/.*Loaded L"\([^"]*\)".*/\1/p' | sed 's/.*\\//' | paste -sd ' ' -)
  note "DLLs loaded by tolvane.exe --version under Wine: $loaded (hello.exe: $loaded_hello)"
  case "$(echo "$loaded" | tr '[:lower:]' '[:upper:]')" in
    *USER32*|*SHELL32*) note "tolvane.exe --version loads USER32 or SHELL32 at run time although it launches nothing" ;;
  esac
fi

# ---------------------------------------------------------------------------------------------
# Report.

# Read before the report is written: writing it changes the tree when it goes to bench/RESULTS.md.
COMMIT="$(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?')"
git -C "$REPO" diff --quiet -- . ':(exclude)bench/RESULTS.md' 2>/dev/null || COMMIT="$COMMIT (with local changes)"

{
  echo "# Start-up and launch speed"
  echo
  echo "Written by \`bench/run-startup-bench.sh\` (run by hand; not part of the test suite)."
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') at commit $COMMIT"
  echo "on $(uname -srm), $(nproc) CPUs, $(gcc --version | head -n 1); hyperfine $(hyperfine --version | cut -d' ' -f2)."
  echo
  echo "Each timed figure is the median, over $ROUNDS alternating rounds (A B, B A, ...), of the"
  echo "ratio of medians of one round ($RUNS runs of each command per round natively, $WINE_RUNS under"
  echo "Wine). The spread column gives the lowest and highest round and the medians of A and B."
  echo
  echo "## Against the limit of each job"
  echo
  echo "| figure | anchor (the limit) | ratio | spread | target | result |"
  echo "|---|---|---|---|---|---|"
  awk -F'\t' '{ printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6 }' "$ROWS"
  echo
  echo "## Peers"
  echo
  echo "| program | job | median | against the anchor |"
  echo "|---|---|---|---|"
  awk -F'\t' '{ printf "| %s | %s | %s ms | %s |\n", $1, $2, $3, $4 }' "$PEERS"
  echo
  echo "## Build facts and notes"
  echo
  cat "$FACTS"
} >"$OUT"

echo
column -t -s $'\t' -N "FIGURE,ANCHOR,RATIO,SPREAD,TARGET,RESULT" "$ROWS" 2>/dev/null || cat "$ROWS"
echo
column -t -s $'\t' -N "PEER,JOB,MEDIAN MS,VS ANCHOR" "$PEERS" 2>/dev/null || cat "$PEERS"
echo
echo "results written to $OUT"
