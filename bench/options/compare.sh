#!/usr/bin/env bash
# The same small tool written three times - with RKL's option layer (rkl_tool.cpp), with CLI11
# (cli11_tool.cpp) and with cxxopts (cxxopts_tool.cpp) - measured side by side: lines of option
# handling, compile time of the tool's source, time to parse 10,000 arguments, stripped size,
# and what each shows for a missing required argument, a bad choice and an unknown option.
#
#   bash bench/options/compare.sh [BUILD_DIR]    (default build/native; it must hold the RKL
#                                                 archives: cmake --build --preset native)
#
# CLI11 and cxxopts come from Debian's packages libcli11-dev and libcxxopts-dev, which this
# script installs (as root, with apt-get) for this comparison only; nothing of the product uses
# them. The figures go to standard output and to bench/options/RESULTS.md.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build/native}" && pwd)
cxx=${CXX:-g++}
flags=(-std=c++20 -O2 -DNDEBUG -ffunction-sections -fdata-sections)
work=$build/bench-options
mkdir -p "$work"

missing=()
for p in libcli11-dev libcxxopts-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then echo "compare.sh: needs ${missing[*]} (apt-get install, as root)"; exit 77; fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

rkl_includes=(-I"$root/lib/text/include" -I"$root/lib/cmdline/include"
              -I"$root/lib/consoleapp/include" -I"$root/platform/include")
rkl_libs=("$build/lib/cmdline/librkl_cmdline.a" "$build/lib/text/librkl_text.a"
          "$build/platform/librkl_platform.a")
for a in "${rkl_libs[@]}"; do [ -f "$a" ] || { echo "compare.sh: $a is missing; build $build first"; exit 1; }; done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Lines of option handling: the non-blank lines between the markers that are not comments.
option_lines() {
  sed -n '/\/\/ options: begin/,/\/\/ options: end/p' "$1" | sed '1d;$d' \
    | grep -v -E '^[[:space:]]*(//.*)?$' | wc -l
}

declare -A lines compile size parse
tools=(rkl cli11 cxxopts)
for t in "${tools[@]}"; do
  src=$here/${t}_tool.cpp
  extra=(); libs=()
  if [ "$t" = rkl ]; then extra=("${rkl_includes[@]}"); libs=("${rkl_libs[@]}"); fi
  lines[$t]=$(option_lines "$src")
  times=()
  for _ in $(seq "${COMPILE_RUNS:-3}"); do
    s=$(date +%s%N)
    "$cxx" "${flags[@]}" "${extra[@]}" -c "$src" -o "$work/$t.o"
    times+=($(( ($(date +%s%N) - s) / 1000000 )))
  done
  compile[$t]=$(printf '%s\n' "${times[@]}" | median)
  # Each is called "tool", as its messages name it.
  mkdir -p "$work/$t"
  "$cxx" "$work/$t.o" -o "$work/$t/tool" -Wl,--gc-sections "${libs[@]}"
  strip -o "$work/$t/tool.stripped" "$work/$t/tool"
  size[$t]=$(stat -c %s "$work/$t/tool.stripped")
done

# 10,000 arguments: the file, -v, and 4,999 times "-t a,b".
args=(app.log -v)
for _ in $(seq 4999); do args+=(-t a,b); done
for t in "${tools[@]}"; do
  runs=()
  for _ in $(seq 11); do
    runs+=("$(BENCH_PARSE_TIME=1 "$work/$t/tool" "${args[@]}" 2>&1 >/dev/null)")
  done
  parse[$t]=$(printf '%s\n' "${runs[@]}" | median)
done

# The same run's instructions (the whole process), a figure that a shared machine's load does
# not move.
declare -A instructions
for t in "${tools[@]}"; do
  instructions[$t]=n/a
  if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$work/$t/tool" "${args[@]}" \
      >/dev/null 2>"$work/$t/callgrind.log" || true
    instructions[$t]=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$t/callgrind.log" \
      | awk '{ printf "%.1f M", $1 / 1e6 }')
  fi
done

# What each shows, standard output and standard error together, and its exit status.
shows() {  # tool args...
  local t=$1; shift
  local out status=0
  out=$("$work/$t/tool" "$@" 2>&1) || status=$?
  printf '%s' "$out" | sed 's/|/\\|/g' | awk 'BEGIN { ORS = "" } NR > 1 { print "<br>" } { print }'
  printf ' (status %s)' "$status"
}

date=$(date -u +%Y-%m-%d)
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
{
  echo "Measured on $date, commit $commit, $("$cxx" --version | head -n 1), flags ${flags[*]};"
  echo "parse time: median of 11 runs, from entry to the parsed options."
  echo
  echo "| | RKL (TRKOptions) | CLI11 2.1 | cxxopts 3.1 |"
  echo "|---|---|---|---|"
  echo "| lines of option handling | ${lines[rkl]} | ${lines[cli11]} | ${lines[cxxopts]} |"
  echo "| compile time of the tool's .cpp | $(awk "BEGIN { printf \"%.2f s\", ${compile[rkl]} / 1000 }") | $(awk "BEGIN { printf \"%.2f s\", ${compile[cli11]} / 1000 }") | $(awk "BEGIN { printf \"%.2f s\", ${compile[cxxopts]} / 1000 }") |"
  echo "| 10,000 arguments | $(awk "BEGIN { printf \"%.1f ms\", ${parse[rkl]} / 1000 }") | $(awk "BEGIN { printf \"%.1f ms\", ${parse[cli11]} / 1000 }") | $(awk "BEGIN { printf \"%.1f ms\", ${parse[cxxopts]} / 1000 }") |"
  echo "| the same, instructions of the whole run (callgrind) | ${instructions[rkl]} | ${instructions[cli11]} | ${instructions[cxxopts]} |"
  echo "| stripped size | $(( size[rkl] / 1024 )) kB | $(( size[cli11] / 1024 )) kB | $(( size[cxxopts] / 1024 )) kB |"
  echo "| missing required FILE | $(shows rkl) | $(shows cli11) | $(shows cxxopts) |"
  echo "| bad choice (--level=loud) | $(shows rkl app.log --level=loud) | $(shows cli11 app.log --level=loud) | $(shows cxxopts app.log --level=loud) |"
  echo "| unknown option (--levle=warn) | $(shows rkl app.log --levle=warn) | $(shows cli11 app.log --levle=warn) | $(shows cxxopts app.log --levle=warn) |"
  echo "| negative interval (--since=-5s) | $(shows rkl app.log --since=-5s) | $(shows cli11 app.log --since=-5s) | $(shows cxxopts app.log --since=-5s) |"
  for t in "${tools[@]}"; do
    echo
    echo "\`tool --help\` with $t:"
    echo
    echo '```'
    "$work/$t/tool" --help 2>&1 || true
    echo '```'
  done
} | tee "$here/RESULTS.md"
