#!/usr/bin/env bash
# RKL as another project uses it: the example tool (examples/greet) built against a staging
# install through find_package(RKL), and through add_subdirectory of the source tree.
#
#   check_consumer.sh installed  BUILD_DIR SOURCE_DIR WORK_DIR [cmake arguments...]
#   check_consumer.sh subproject BUILD_DIR SOURCE_DIR WORK_DIR [cmake arguments...]
#   check_consumer.sh output     WORK_DIR    (greet's output through a pipe; after "installed")
#   check_consumer.sh cross      BUILD_DIR SOURCE_DIR WORK_DIR TOOLCHAIN EMULATOR [cmake arguments...]
#                                (a cross build: greet built with the toolchain file against the
#                                staging install of the target's RKL, run through the emulator)
#   check_consumer.sh package    BUILD_DIR SOURCE_DIR WORK_DIR [cmake arguments...]
#                                (the librkl-dev .deb made beside the program's packages, unpacked
#                                 as dpkg does, and greet built against its /usr)
#
# The cmake arguments (generator, compilers, build type, flags) are those of the build under test.
set -uo pipefail

mode=$1; shift
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
tree_of() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
expect_same() {  # title expected actual
  if [ "$2" != "$3" ]; then
    fail "$1 differs from what is expected"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /'
  fi
}
run() {  # log command...: runs quietly, shows the log when the command fails
  local log=$1; shift
  "$@" >"$log" 2>&1 || { cat "$log"; echo "FAILED: $*"; exit 1; }
}
# Exit status of greet with the arguments; its output goes through a pipe.
status_of() { "$greet" "$@" | cat >/dev/null; echo "${PIPESTATUS[0]}"; }

# greet built against the RKL under STAGE through find_package(RKL) and through rkl.pc, run, and
# the package's version file tried: build_against STAGE [cmake arguments...]
build_against() {
  local stage=$1; shift
  run "$work/configure.log" cmake -S "$source/examples/greet" -B "$work/found" "$@" \
    -DCMAKE_PREFIX_PATH="$stage"
  grep -qF "RKL_DIR:PATH=$stage/" "$work/found/CMakeCache.txt" || fail "find_package did not use $stage"
  run "$work/build.log" cmake --build "$work/found" -j 2
  greet=$work/found/greet
  [ "$(status_of --name=Ada -n 2)" = 0 ] || fail "greet --name=Ada -n 2: exit status not 0"
  [ "$(status_of -n many)" = 1 ] || fail "greet -n many: exit status not 1"
  [ "$(status_of --no-such-option)" = 2 ] || fail "greet --no-such-option: exit status not 2"
  [ "$(status_of --help)" = 0 ] || fail "greet --help: exit status not 0"
  # The second example, the option layer's tool, against the same install.
  run "$work/configure-logfilter.log" cmake -S "$source/examples/logfilter" -B "$work/logfilter" "$@" \
    -DCMAKE_PREFIX_PATH="$stage"
  run "$work/build-logfilter.log" cmake --build "$work/logfilter" -j 2
  # An older major version is refused (SameMajorVersion), a newer minor one too.
  cat >"$work/version-check.cmake" <<'CMAKE'
find_package(RKL 0.9 CONFIG QUIET PATHS "${STAGE}" NO_DEFAULT_PATH)
if(RKL_FOUND)
  message(FATAL_ERROR "RKL 0.9 was accepted")
endif()
find_package(RKL 1.99 CONFIG QUIET PATHS "${STAGE}" NO_DEFAULT_PATH)
if(RKL_FOUND)
  message(FATAL_ERROR "RKL 1.99 was accepted")
endif()
CMAKE
  cmake -DSTAGE="$stage" -P "$work/version-check.cmake" >"$work/version.log" 2>&1 \
    || { cat "$work/version.log"; fail "the version file accepts a version it must refuse"; }
  # rkl.pc: the same program built from the flags pkg-config gives.
  if command -v pkg-config >/dev/null; then
    pc=$(ls "$stage"/lib*/pkgconfig/rkl.pc "$stage"/lib/*/pkgconfig/rkl.pc 2>/dev/null | head -n 1)
    # Only this rkl.pc: none of the machine's own.
    flags=$(PKG_CONFIG_LIBDIR=$(dirname "$pc") pkg-config --cflags --libs rkl) || fail "pkg-config rkl"
    include=$(sed -n 's/^-I\([^ ]*\) .*/\1/p' <<<"$flags")
    [ -n "$include" ] && [ "$(realpath -m "$include")" = "$(realpath -m "$stage/include")" ] \
      || fail "rkl.pc's include folder is not $stage/include: $flags"
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work/found/CMakeCache.txt")
    cxxflags=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$work/found/CMakeCache.txt")
    # shellcheck disable=SC2086
    "$compiler" -std=c++20 $cxxflags "$source/examples/greet/greet.cpp" -o "$work/greet-pc" $flags \
      >"$work/pc.log" 2>&1 || { cat "$work/pc.log"; fail "greet does not build from rkl.pc's flags"; }
    [ -x "$work/greet-pc" ] && { greet=$work/greet-pc; [ "$(status_of -n 1)" = 0 ] || fail "greet built from rkl.pc fails"; }
  fi
}

case $mode in
installed)
  build=$1 source=$2 work=$3; shift 3
  rm -rf "$work" && mkdir -p "$work"
  # Only the library's component: what the librkl-dev package holds.
  run "$work/install.log" cmake --install "$build" --component rkl_dev --prefix "$work/stage"
  for f in include/rkl/cmdline/CmdLineParser.h include/rkl/consoleapp/ConsoleApp.h \
           include/rkl/text/Console.h include/rkl/platform/Platform.h include/rkl/shell/Shell.h; do
    [ -f "$work/stage/$f" ] || fail "the staging install has no $f"
  done
  if tree_of "$work/stage" | grep -q -E '(^|/)(tolvane|app)(/|$|\.)'; then
    fail "the library's install holds files of the program:"; tree_of "$work/stage" | grep tolvane
  fi
  build_against "$work/stage" "$@"
  ;;
package)
  build=$1 source=$2 work=$3; shift 3
  command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed"; exit 77; }
  rm -rf "$work" && mkdir -p "$work/out"
  arch=$(dpkg --print-architecture)
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  # The program's packages first, then the library's into the same folder, as
  # `cmake --build B --target package` and `--target package_rkl` do: the program's stay as
  # they were, and SHA256SUMS lists all of them.
  run "$work/cpack.log" cpack --config "$build/CPackConfig.cmake" -B "$work/out"
  before=$(cd "$work/out" && sha256sum ./*.deb ./*.tar.gz ./*.sha256)
  run "$work/cpack-rkl.log" cpack --config "$build/CPackConfig-rkl.cmake" -B "$work/out"
  after=$(cd "$work/out" && for f in $(sed 's/.*  //' <<<"$before"); do sha256sum "$f"; done)
  expect_same "the program's packages after the library's was made" "$before" "$after"
  deb=$work/out/librkl-dev_$version-1_$arch.deb
  [ -f "$deb" ] || { fail "no $(basename "$deb") was made"; ls "$work/out"; exit 1; }
  (cd "$work/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
  for p in "$deb" "$work"/out/librkl-dev-*.tar.gz; do
    grep -q "  $(basename "$p")\$" "$work/out/SHA256SUMS" || fail "SHA256SUMS does not list $(basename "$p")"
  done
  dpkg-deb -f "$deb" Package Source Section Architecture | tee "$work/control"
  expect_same "the control fields" "$(printf '%s\n' "Package: librkl-dev" "Source: tolvane" "Section: libdevel" "Architecture: $arch")" "$(cat "$work/control")"
  # Only what a -dev package holds: the headers, the archives, the CMake package and rkl.pc in
  # the architecture's folder, Debian's copyright and changelog (and lintian's overrides).
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
  files=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort \
    | sed "s|lib/$multiarch/|lib/ARCH/|")
  expected=$( (cd "$source" && ls lib/*/include/rkl/*/*.h platform/include/rkl/*/*.h platform/shell/include/rkl/*/*.h | sed 's|.*/include/|include/|')
    printf '%s\n' lib/ARCH/cmake/RKL/RKLConfig.cmake lib/ARCH/cmake/RKL/RKLConfigVersion.cmake \
      lib/ARCH/cmake/RKL/RKLTargets-"$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" | tr 'A-Z' 'a-z')".cmake \
      lib/ARCH/cmake/RKL/RKLTargets.cmake lib/ARCH/pkgconfig/rkl.pc \
      share/doc/librkl-dev/changelog.Debian.gz share/doc/librkl-dev/copyright share/lintian/overrides/librkl-dev
    for l in cmdline consoleapp platform shell text; do echo "lib/ARCH/librkl_$l.a"; done)
  expect_same "the librkl-dev .deb's files under /usr" "$(LC_ALL=C sort <<<"$expected")" "$files"
  if command -v lintian >/dev/null; then
    lintian -I -E --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>"$work/lintian.err"
    status=$?
    sed 's/^/    lintian: /' "$work/lintian"
    [ $status = 0 ] || fail "lintian failed (status $status)"
    [ -s "$work/lintian" ] && fail "lintian reports tags"
  else
    echo "lintian is not installed: the .deb was not checked by it (scripts/install-deps.sh installs it)"
  fi
  # Unpacked into a fresh root as dpkg does, and used from that /usr.
  dpkg-deb -x "$deb" "$work/root"
  build_against "$work/root/usr" "$@"
  # Everything else passed: skipped only for want of lintian.
  command -v lintian >/dev/null || { [ $failures = 0 ] && exit 77; }
  ;;
subproject)
  build=$1 source=$2 work=$3; shift 3
  rm -rf "$work" && mkdir -p "$work"
  run "$work/configure.log" cmake -S "$source/examples/greet" -B "$work/sub" "$@" \
    -DGREET_RKL_SOURCE_DIR="$source" -DBUILD_TESTING=ON
  # Only the libraries and greet: no program, no tests, no packages.
  targets=$(cmake --build "$work/sub" --target help 2>/dev/null | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
  for t in tolvane tolvane_app package package_rkl; do
    if printf '%s\n' "$targets" | grep -qx "$t"; then fail "the subproject build has the target $t"; fi
  done
  for t in rkl_text rkl_cmdline rkl_consoleapp greet; do
    printf '%s\n' "$targets" | grep -qx "$t" || fail "the subproject build has no target $t"
  done
  tests=$(cd "$work/sub" && ctest -N 2>/dev/null | sed -n 's/^Total Tests: //p')
  [ "${tests:-0}" = 0 ] || fail "the subproject build brings $tests tests of its own"
  [ -f "$work/sub/CPackConfig.cmake" ] && fail "the subproject build configures CPack"
  run "$work/build.log" cmake --build "$work/sub" -j 2
  run "$work/install.log" cmake --install "$work/sub" --prefix "$work/prefix"
  expect_same "the installed tree of the project that includes RKL" "bin/greet" "$(tree_of "$work/prefix")"
  greet=$work/prefix/bin/greet
  [ "$(status_of --name=Ada -n 2)" = 0 ] || fail "greet --name=Ada -n 2: exit status not 0"
  ;;
output)
  work=$1
  greet=$work/found/greet
  [ -x "$greet" ] || { echo "FAILED: $greet was not built"; exit 1; }
  # Byte for byte, the last line break included: expect_output TITLE EXPECTED(printf form) ARGS...
  expect_output() {
    local title=$1 expected=$2; shift 2
    printf "$expected" >"$work/expected"
    "$greet" "$@" | cat >"$work/actual"
    if ! cmp -s "$work/expected" "$work/actual"; then
      fail "greet $title: the output differs"
      diff <(od -c "$work/expected") <(od -c "$work/actual") | sed 's/^/    /'
    fi
  }
  expect_output "--name=Ada -n 2" 'Hello, Ada!\nHello, Ada!\n' --name=Ada -n 2
  expect_output "-p 10ms" 'Hello, world!\n' -p 10ms
  expect_output "--name \"A B\"" 'Hello, A B!\n' --name "A B"
  expect_output "-n many" 'Invalid count: "many"\nTry "greet --help" for more information.\n' -n many
  expect_output "-x" 'x - Unregistered option  (Position: 1)\nUsage: greet [-n COUNT] [--name=NAME] [-p TIME]\nTry "greet --help" for more information.\n' -x
  expect_output "--help" "$(sed 's/%/%%/g' "$(dirname "$0")/greet-help.txt")\n" --help

  # logfilter: its help on standard output, its errors on standard error, as docs/LIBRARY.md
  # shows them (logfilter-help.txt, logfilter-errors.txt).
  logfilter=$work/logfilter/logfilter
  [ -x "$logfilter" ] || { echo "FAILED: $logfilter was not built"; exit 1; }
  here=$(cd "$(dirname "$0")" && pwd)
  cd "$work" || exit 1
  printf '08:00:00 INFO db connected\n08:00:05 DEBUG net ping <color=red>x</color>\n08:01:00 WARN db slow \303\251\r\n08:10:00 ERROR net lost\nnot a line\n' >app.log
  "$logfilter" --help >"$work/actual" 2>"$work/stderr"
  printf '%s\n' "$(cat "$here/logfilter-help.txt")" >"$work/expected"
  cmp -s "$work/expected" "$work/actual" && [ ! -s "$work/stderr" ] || {
    fail "logfilter --help: the output differs"; diff "$work/expected" "$work/actual" | sed 's/^/    /'; }
  transcript() {
    while IFS= read -r line; do
      # shellcheck disable=SC2086
      set -- $line
      printf '$ logfilter %s\n' "$line"
      "$logfilter" "$@" 2>&1 >/dev/null
      printf '(exit status %s)\n' "$?"
    done <<'CASES'
app.log --level=loud
app.log --levle=warn
app.log --since=-5s
app.log -n many
app.log -x
--tags
app.log other.log
missing.log
CASES
  }
  transcript >"$work/actual"
  cmp -s "$here/logfilter-errors.txt" "$work/actual" || {
    fail "logfilter's errors differ"; diff "$here/logfilter-errors.txt" "$work/actual" | sed 's/^/    /'; }
  expect_logfilter() {  # title expected(printf form) args...
    local title=$1 expected=$2; shift 2
    printf "$expected" >"$work/expected"
    "$logfilter" "$@" >"$work/actual" 2>"$work/stderr"
    cmp -s "$work/expected" "$work/actual" && [ ! -s "$work/stderr" ] || {
      fail "logfilter $title: the output differs"; diff <(od -c "$work/expected") <(od -c "$work/actual") | sed 's/^/    /'; }
  }
  expect_logfilter "app.log" '08:00:00 INFO db connected\n08:01:00 WARN db slow \303\251\n08:10:00 ERROR net lost\n' app.log
  # A line's own text is never read as colour markup; bundled short options with a value.
  expect_logfilter "-l debug -vn2" '1: 08:00:00 INFO db connected\n2: 08:00:05 DEBUG net ping <color=red>x</color>\n' app.log -l debug -vn2
  expect_logfilter "-t net,db --since=1m" '08:01:00 WARN db slow \303\251\n08:10:00 ERROR net lost\n' app.log -t net,db --since=1m
  expect_logfilter "-V" 'logfilter 1.0 (2026.12.26)\nShows the lines of a log that matter.\n' -V
  # A write that fails is reported on standard error, with exit status 1.
  if [ -w /dev/full ]; then
    "$logfilter" app.log >/dev/full 2>"$work/stderr"; status=$?
    [ $status = 1 ] && grep -q '^EInputOutputError: Cannot write to standard output' "$work/stderr" || {
      fail "logfilter >/dev/full: status $status, standard error: $(cat "$work/stderr")"; }
  fi
  # The tour shows the same help and errors.
  python3 - "$here/../../docs/LIBRARY.md" "$here/logfilter-help.txt" "$here/logfilter-errors.txt" <<'PY' || fail "docs/LIBRARY.md does not show logfilter's help and errors as they are"
import sys
doc = open(sys.argv[1], encoding="utf-8").read()
for name in sys.argv[2:]:
    text = open(name, encoding="utf-8").read().rstrip("\n")
    if text not in doc:
        print(f"docs/LIBRARY.md lacks the text of {name}")
        sys.exit(1)
PY
  ;;
cross)
  build=$1 source=$2 work=$3 toolchain=$4 emulator=$5; shift 5
  rm -rf "$work" && mkdir -p "$work"
  run "$work/install.log" cmake --install "$build" --component rkl_dev --prefix "$work/stage"
  # As docs/LIBRARY.md says: the toolchain file, and the install's prefix in CMAKE_PREFIX_PATH
  # (also from the environment, where CMake reads it too).
  run "$work/configure.log" cmake -S "$source/examples/greet" -B "$work/found" "$@" \
    --toolchain "$toolchain" -DCMAKE_PREFIX_PATH="$work/stage"
  grep -q "RKL_DIR:PATH=$work/stage/" "$work/found/CMakeCache.txt" \
    || fail "find_package did not use the staging install"
  CMAKE_PREFIX_PATH=$work/stage run "$work/configure-env.log" \
    cmake -S "$source/examples/greet" -B "$work/found-env" "$@" --toolchain "$toolchain"
  grep -q "RKL_DIR:PATH=$work/stage/" "$work/found-env/CMakeCache.txt" \
    || fail "find_package did not use the staging install named in the environment"
  run "$work/build.log" cmake --build "$work/found" -j 2
  program=$work/found/greet.exe
  # Self-contained: no DLL of the compiler's runtime, which a Windows machine does not have.
  objdump=$(sed -n 's/^CMAKE_OBJDUMP:[A-Z]*=//p' "$work/found/CMakeCache.txt")
  if [ -x "$objdump" ]; then
    imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
      if printf '%s\n' "$imports" | grep -qix "$dll"; then fail "greet.exe imports $dll"; fi
    done
  fi
  # It starts on the target (Wine, with only the system's DLLs) and does its work.
  printf 'Hello, Ada!\r\nHello, Ada!\r\n' >"$work/expected"
  "$emulator" "$program" --name=Ada -n 2 >"$work/actual" 2>"$work/stderr"
  status=$?
  [ "$status" = 0 ] || { fail "greet.exe --name=Ada -n 2: exit status $status, not 0"; cat "$work/stderr"; }
  if ! cmp -s "$work/expected" "$work/actual"; then
    fail "greet.exe --name=Ada -n 2: the output differs"
    diff <(od -c "$work/expected") <(od -c "$work/actual") | sed 's/^/    /'
  fi
  "$emulator" "$program" -n many >/dev/null 2>&1
  status=$?
  [ "$status" = 1 ] || fail "greet.exe -n many: exit status $status, not 1"
  ;;
*)
  echo "check_consumer.sh: unknown mode $mode" >&2; exit 2 ;;
esac

[ $failures = 0 ] && echo "passed" || exit 1
