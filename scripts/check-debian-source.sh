#!/usr/bin/env bash
# Debian's own build of the program, as a distribution makes it: the source package of
# packaging/debian-source/debian/ put at the top of a copy of this tree (its tracked files),
# built with `dpkg-buildpackage -us -uc -b` (dh with CMake, dpkg-buildflags, the tests on), and
# lintian run on the result.
#
#   bash scripts/check-debian-source.sh [--keep]
#
# Exit status 77 (skipped) where dpkg-buildpackage, debhelper or a build dependency is missing
# (scripts/install-deps.sh installs them). Log: build/logs/debian-source.log.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
keep=0
[ "${1:-}" = --keep ] && keep=1
log=$repo/build/logs/debian-source.log
mkdir -p "$(dirname "$log")"
: >"$log"
skip() { echo "check-debian-source: skipped: $*"; exit 77; }
command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage is missing (package dpkg-dev)"
command -v dh >/dev/null || skip "dh is missing (package debhelper)"
command -v git >/dev/null || skip "git is missing"

version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-debian-source.XXXXXX")
cleanup() { [ "$keep" = 1 ] && echo "check-debian-source: kept $work" || rm -rf "$work"; }
trap cleanup EXIT
tree=$work/tolvane-$version
mkdir -p "$tree"
(cd "$repo" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$tree"
cp -r "$repo/packaging/debian-source/debian" "$tree/debian"

cd "$tree" || exit 1
if ! dpkg-checkbuilddeps >>"$log" 2>&1; then
  tail -n 3 "$log"
  skip "build dependencies are missing (dpkg-checkbuilddeps)"
fi
t0=$SECONDS
echo "check-debian-source: dpkg-buildpackage -us -uc -b in $tree (log: $log)"
if ! dpkg-buildpackage -us -uc -b >>"$log" 2>&1; then
  tail -n 60 "$log"
  echo "FAILED: dpkg-buildpackage"
  exit 1
fi
echo "check-debian-source: built in $((SECONDS - t0)) s:" $(cd "$work" && ls ./*.deb)
grep -E "tests passed|tests failed|Skipped" "$log" | tail -n 3

failures=0
changes=$(ls "$work"/tolvane_"$version"-*_*.changes | head -n 1)
[ -n "$changes" ] || { echo "FAILED: no .changes file"; exit 1; }
if command -v lintian >/dev/null; then
  # Every tag counts, down to the informational and pedantic ones: only the overridden stay silent.
  lintian -I -E --pedantic --tag-display-limit 0 "$changes" >"$work/lintian" 2>"$work/lintian.err"
  status=$?
  sed 's/^/    lintian: /' "$work/lintian"
  grep -v 'running with root privileges' "$work/lintian.err" | sed 's/^/    lintian (stderr): /'
  [ $status = 0 ] || { echo "FAILED: lintian (status $status)"; failures=$((failures + 1)); }
  [ -s "$work/lintian" ] && { echo "FAILED: lintian reports tags"; failures=$((failures + 1)); }
else
  echo "check-debian-source: lintian is not installed: the packages were not checked by it"
fi
# The package as Debian builds it: the shared C++ runtime, the symbols in the -dbgsym package.
deb=$(ls "$work"/tolvane_"$version"-*_*.deb | head -n 1)
dpkg-deb -f "$deb" Depends | grep -q "libstdc++6" || { echo "FAILED: the package does not depend on libstdc++6"; failures=$((failures + 1)); }
ls "$work"/tolvane-dbgsym_*.deb >/dev/null 2>&1 || { echo "FAILED: no -dbgsym package"; failures=$((failures + 1)); }
[ $failures = 0 ] && echo "check-debian-source: passed" || exit 1
