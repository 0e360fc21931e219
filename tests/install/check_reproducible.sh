#!/usr/bin/env bash
# Builds the program and its packages twice from this source tree, in two folders of different
# names and depths (one with a blank), under different time zones, umasks and locales, and
# compares the results byte for byte: the program, every package (the library's too), its
# .sha256 file, SHA256SUMS and (Windows) the Scoop and winget manifests.
#
#   check_reproducible.sh BUILD_DIR
#
# The two trees are configured as BUILD_DIR was (build type, flags, toolchain, link variant),
# without the tests, under BUILD_DIR/reproducible/; they are kept, so a second run only builds again.
set -uo pipefail

build=$(cd "$1" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
options=(-DBUILD_TESTING=OFF "-DCMAKE_BUILD_TYPE=$(cache CMAKE_BUILD_TYPE)")
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
[ -n "$toolchain" ] && options+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
for option in TOLVANE_STATIC TOLVANE_STATIC_RUNTIME TOLVANE_INSTALL_STRIP; do
  value=$(cache $option)
  [ -n "$value" ] && options+=("-D$option=$value")
done
# The flags of the build under test (a distribution's, from dpkg-buildflags, with its own prefix
# map), whatever the environment of this run.
for option in CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS; do
  options+=("-D$option=$(cache $option)")
done
generator=$(cache CMAKE_GENERATOR)
jobs=${TOLVANE_REPRO_JOBS:-2}

root=$build/reproducible
# Two machines as unlike as one can make them here: another folder (a blank in its name, another
# depth), another time zone, umask and locale.
trees=("$root/a" "$root/second/tree b")
zones=(UTC America/St_Johns)
umasks=(022 077)
locales=(C.UTF-8 "$(locale -a 2>/dev/null | grep -i -m 1 '^de_DE\.utf-\?8$' || echo C)")
outs=()
for i in 0 1; do
  tree=${trees[$i]}
  mkdir -p "$tree"
  log=$tree.log
  out=$tree.packages
  rm -rf "$out"
  # The program's packages, then the library's beside them, as a release makes them.
  if ! (umask "${umasks[$i]}"; export TZ=${zones[$i]} LC_ALL=${locales[$i]}
        cmake -S "$source_dir" -B "$tree" -G "$generator" "${options[@]}" &&
        cmake --build "$tree" -j "$jobs" &&
        cpack --config "$tree/CPackConfig.cmake" -B "$out" &&
        cpack --config "$tree/CPackConfig-rkl.cmake" -B "$out") >"$log" 2>&1; then
    tail -n 40 "$log"; echo "FAILED: building or packing in $tree"; exit 1
  fi
  rm -rf "$out/_CPack_Packages"
  outs+=("$out")
done

failures=0
compare() {  # title file-a file-b
  if ! cmp -s "$2" "$3"; then
    echo "FAILED: $1 differs between the two builds ($(cmp -l "$2" "$3" 2>/dev/null | wc -l) bytes)"
    failures=$((failures + 1))
  else
    echo "same: $1 ($(wc -c <"$2") bytes)"
  fi
}
program=app/tolvane
[ -f "${trees[0]}/app/tolvane.exe" ] && program=app/tolvane.exe
compare "$program" "${trees[0]}/$program" "${trees[1]}/$program"
listing_a=$(cd "${outs[0]}" && find . -type f | LC_ALL=C sort)
listing_b=$(cd "${outs[1]}" && find . -type f | LC_ALL=C sort)
if [ "$listing_a" != "$listing_b" ]; then
  echo "FAILED: the two builds made different files"; diff <(echo "$listing_a") <(echo "$listing_b")
  exit 1
fi
[ -n "$listing_a" ] || { echo "FAILED: no packages were made"; exit 1; }
while read -r file; do
  compare "${file#./}" "${outs[0]}/$file" "${outs[1]}/$file"
done <<<"$listing_a"
[ $failures = 0 ] && echo "passed" || exit 1
