#!/usr/bin/env bash
# Checks of what a user installs: the installed tree, the manual page and the packages.
#
#   check_install.sh tree     BUILD_DIR VERSION linux|windows
#   check_install.sh manlint  MANPAGE
#   check_install.sh deb      BUILD_DIR VERSION      (the .deb and the .tar.gz, lintian on the .deb)
#   check_install.sh zip      BUILD_DIR VERSION      (the Windows .zip)
#
# Exit status 77 (skipped) when a tool the check needs is not installed.
set -uo pipefail

mode=$1; shift
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
skip() { echo "skipped: $*"; exit 77; }
has_file() { [ -f "$1" ] || fail "missing: ${1#"$work"/}"; }
# Lists the files and links of a tree, one relative path a line.
tree_of() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
# The files every Linux install holds, under the prefix.
linux_files="bin/tolvane
share/bash-completion/completions/tolvane
share/doc/tolvane/LICENSE
share/doc/tolvane/README.md
share/doc/tolvane/changelog.gz
share/doc/tolvane/copyright
share/fish/vendor_completions.d/tolvane.fish
share/man/man1/tolvane.1.gz
share/zsh/vendor-completions/_tolvane"

expect_same() {  # title expected actual
  if [ "$2" != "$3" ]; then
    fail "$1 differs from what is expected"
    diff <(echo "$2") <(echo "$3") | sed 's/^/    /'
  fi
}

case $mode in
tree)
  build=$1 version=$2 system=$3
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
  actual=$(tree_of "$prefix" | grep -v '^share/lintian/')
  if [ "$system" = windows ]; then
    expect_same "the installed tree" "$(printf '%s\n' LICENSE README.md tolvane.exe tolvane.ps1)" "$actual"
    program=$prefix/tolvane.exe
    symbols=$(x86_64-w64-mingw32-objdump -t "$program" 2>&1 | grep -c '^\[' || true)
    [ "$symbols" = 0 ] || fail "tolvane.exe is not stripped ($symbols symbols)"
    cmp -s "$prefix/LICENSE" "$(dirname "$0")/../../LICENSE" || fail "LICENSE is not the source's"
  else
    expect_same "the installed tree" "$linux_files" "$actual"
    program=$prefix/bin/tolvane
    [ -x "$program" ] || fail "bin/tolvane is not executable"
    if readelf -S "$program" 2>/dev/null | grep -q '\.symtab'; then fail "bin/tolvane is not stripped"; fi
    # The installed program runs and shows the project's version.
    banner=$("$program" -V | head -n 1)
    case $banner in
      "Tolvane $version ["*) ;;
      *) fail "tolvane -V shows \"$banner\", not version $version" ;;
    esac
    gzip -t "$prefix/share/man/man1/tolvane.1.gz" || fail "the manual page is not a valid gzip file"
    zcat "$prefix/share/man/man1/tolvane.1.gz" | grep -q "^\.TH TOLVANE 1 .*\"tolvane $version\"" \
      || fail "the manual page does not name version $version"
    zcat "$prefix/share/doc/tolvane/changelog.gz" | head -n 1 | grep -q "^tolvane ($version)" \
      || fail "the changelog's first entry is not version $version"
  fi
  ;;
manlint)
  page=$1 checked=0
  if command -v mandoc >/dev/null; then
    out=$(mandoc -Tlint "$page" 2>&1) || true
    [ -z "$out" ] || { fail "mandoc -Tlint reports:"; echo "$out" | sed 's/^/    /'; }
    checked=1
  fi
  if command -v groff >/dev/null; then
    out=$(groff -ww -z -man -t "$page" 2>&1) || fail "groff failed"
    [ -z "$out" ] || { fail "groff -ww reports:"; echo "$out" | sed 's/^/    /'; }
    checked=1
  fi
  [ "$checked" = 1 ] || skip "neither mandoc nor groff is installed"
  ;;
deb)
  build=$1 version=$2
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/out/tolvane_"$version"_*.deb 2>/dev/null | head -n 1)
  tgz=$(ls "$work"/out/tolvane-"$version"-*.tar.gz 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { fail "no tolvane_${version}_*.deb was made"; ls "$work/out"; exit 1; }
  [ -n "$tgz" ] || fail "no tolvane-$version-*.tar.gz was made"
  echo "made: $(basename "$deb") $(basename "${tgz:-none}")"
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Recommends\|Suggests\|Depends\|Section\): /\1: /p' \
    | tee "$work/control"
  grep -qx "Version: $version" "$work/control" || fail "the package's version is not $version"
  grep -qx "Recommends: xdg-utils" "$work/control" || fail "no Recommends: xdg-utils"
  grep -qx "Suggests: cups-client, pkexec" "$work/control" || fail "no Suggests: cups-client, pkexec"
  files=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed -n 's|^\./usr/\(.\)|\1|p' | grep -v '/$' \
    | grep -v '^share/lintian/' | LC_ALL=C sort)
  expect_same "the .deb's files under /usr" "$linux_files" "$files"
  if [ -n "$tgz" ]; then
    files=$(tar -tzf "$tgz" | grep -v '/$' | cut -d/ -f2- | grep -v '^share/lintian/' | LC_ALL=C sort)
    expect_same "the .tar.gz's files" "$linux_files" "$files"
  fi
  if command -v lintian >/dev/null; then
    # Errors fail the check; warnings and the rest are shown.
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
    status=$?
    sed 's/^/    lintian: /' "$work/lintian"
    [ $status = 0 ] || fail "lintian reports errors (status $status)"
  else
    echo "lintian is not installed: the .deb was not checked by it (scripts/install-deps.sh installs it)"
    [ $failures = 0 ] && exit 77
  fi
  ;;
zip)
  build=$1 version=$2
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
  zip=$work/out/tolvane-$version-win64.zip
  [ -f "$zip" ] || { fail "no tolvane-$version-win64.zip was made"; ls "$work/out"; exit 1; }
  listing=$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort)
  echo "$(basename "$zip"):"
  echo "$listing" | sed 's/^/    /'
  expect_same "the .zip's files" "$(printf "tolvane-$version-win64/%s\n" LICENSE README.md tolvane.exe tolvane.ps1)" "$listing"
  ;;
*)
  echo "check_install.sh: unknown check $mode" >&2; exit 2 ;;
esac

[ $failures = 0 ] && echo "passed" || exit 1
