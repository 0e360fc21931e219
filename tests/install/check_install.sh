#!/usr/bin/env bash
# Checks of what a user installs: the installed tree, the manual page and the packages.
#
#   check_install.sh tree     BUILD_DIR VERSION linux|windows
#   check_install.sh manlint  MANPAGE
#   check_install.sh deb      BUILD_DIR VERSION      (the .deb and the .tar.gz, lintian on the .deb)
#   check_install.sh glibc    BUILD_DIR VERSION      (the same for the variant with a shared glibc,
#                                                     built with Debian's hardening flags)
#   check_install.sh loads    BUILD_DIR              (the completions of a plain install under
#                                                     /usr/local load in zsh and fish)
#   check_install.sh zip      BUILD_DIR VERSION [SCHEMA_DIR]  (the Windows .zip and its manifests)
#   check_install.sh zipdir   PACKAGE_DIR VERSION [SCHEMA_DIR]  (the same of a folder packed before)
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
# The files of a plain install (and of the .tar.gz), under the prefix.
linux_files="bin/tolvane
share/bash-completion/completions/tolvane
share/doc/tolvane/LICENSE
share/doc/tolvane/README.md
share/fish/vendor_completions.d/tolvane.fish
share/man/man1/tolvane.1.gz
share/zsh/site-functions/_tolvane"
# The .deb's, under /usr (PACKAGE: tolvane or tolvane-static): the licence in Debian's copyright
# file, the README compressed, zsh's vendor folder.
deb_files="bin/tolvane
share/bash-completion/completions/tolvane
share/doc/PACKAGE/README.md.gz
share/doc/PACKAGE/changelog.Debian.gz
share/doc/PACKAGE/copyright
share/fish/vendor_completions.d/tolvane.fish
share/lintian/overrides/PACKAGE
share/man/man1/tolvane.1.gz
share/zsh/vendor-completions/_tolvane"
# Functions with a checked variant that the shared-glibc program may call unchecked: those the
# lintian override of packaging/debian/tolvane.lintian-overrides names, with its reasons.
unchecked_allowed="getcwd poll read readlink realpath sprintf"
python=${TOLVANE_PYTHON:-python3}
# A value of the build folder's CMake cache.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
epoch_of() { sed -n 's/^set(CPACK_TOLVANE_SOURCE_DATE_EPOCH "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"; }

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
  actual=$(tree_of "$prefix")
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
    # Stripped unless the packager strips later (TOLVANE_INSTALL_STRIP=OFF: the symbols stay).
    if [ "$(cache_value "$build" TOLVANE_INSTALL_STRIP)" = OFF ]; then
      readelf -S "$program" 2>/dev/null | grep -q '\.symtab' || fail "bin/tolvane is stripped, though TOLVANE_INSTALL_STRIP is OFF"
    elif readelf -S "$program" 2>/dev/null | grep -q '\.symtab'; then
      fail "bin/tolvane is not stripped"
    fi
    # The installed program runs and shows the project's version.
    banner=$("$program" -V | head -n 1)
    case $banner in
      "Tolvane $version ["*) ;;
      *) fail "tolvane -V shows \"$banner\", not version $version" ;;
    esac
    gzip -t "$prefix/share/man/man1/tolvane.1.gz" || fail "the manual page is not a valid gzip file"
    zcat "$prefix/share/man/man1/tolvane.1.gz" | grep -q "^\.TH TOLVANE 1 .*\"tolvane $version\"" \
      || fail "the manual page does not name version $version"
  fi
  ;;
loads)
  build=$1
  DESTDIR=$work/dest cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1 \
    || { cat "$work/install.log"; exit 1; }
  "$python" "$(dirname "$0")/completions.py" installed "$work/dest" || fail "the installed completions"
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
glibc)
  # The packagers' variant, configured beside the build folder with Debian's build flags
  # (hardening: bindnow, fortify, ...), then checked as the default one is.
  build=$1 version=$2
  command -v dpkg-buildflags >/dev/null || skip "dpkg-buildflags is not installed (package dpkg-dev)"
  source_dir=$(cache_value "$build" CMAKE_HOME_DIRECTORY)
  variant=$build/variants/glibc
  mkdir -p "$variant"
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  # CMake reads no CPPFLAGS: the preprocessor's (_FORTIFY_SOURCE) go with the compilers' flags.
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
  if ! { cmake -S "$source_dir" -B "$variant" -DTOLVANE_STATIC=OFF -DBUILD_TESTING=OFF \
           "-DCMAKE_BUILD_TYPE=$(cache_value "$build" CMAKE_BUILD_TYPE)" &&
         cmake --build "$variant" -j 2; } >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log"; exit 1
  fi
  unset CFLAGS CXXFLAGS LDFLAGS CPPFLAGS
  bash "$0" deb "$variant" "$version"; exit $?
  ;;
deb)
  build=$1 version=$2
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
  source_dir=$(cache_value "$build" CMAKE_HOME_DIRECTORY)
  static=$(cache_value "$build" TOLVANE_STATIC)
  static_runtime=$(cache_value "$build" TOLVANE_STATIC_RUNTIME)
  [ "$static" = ON ] && static_runtime=ON
  suffix=""; [ "$static" = ON ] || suffix="-glibc"
  package=tolvane; [ "$static" = ON ] && package=tolvane-static
  deb_files=${deb_files//PACKAGE/$package}
  deb_version=$version-1
  cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; exit 1; }
  deb=$work/out/${package}_${deb_version}_$(dpkg --print-architecture).deb
  tgz=$(ls "$work"/out/tolvane-"$version"-*"$suffix".tar.gz 2>/dev/null | head -n 1)
  [ -f "$deb" ] || { fail "no $(basename "$deb") was made"; ls "$work/out"; exit 1; }
  [ -n "$tgz" ] || fail "no tolvane-$version-*$suffix.tar.gz was made"
  echo "made: $(basename "$deb") $(basename "${tgz:-none}")"
  (cd "$work/out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"
  for p in "$deb" $tgz; do
    [ "$(cut -d' ' -f1 "$p.sha256")" = "$(sha256sum "$p" | cut -d' ' -f1)" ] \
      || fail "$(basename "$p").sha256 does not hold its hash"
    grep -q "  $(basename "$p")\$" "$work/out/SHA256SUMS" || fail "SHA256SUMS does not list $(basename "$p")"
  done
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Recommends\|Suggests\|Depends\|Section\|Built-Using\|Provides\|Conflicts\|Replaces\): /\1: /p' \
    | tee "$work/control"
  grep -qx "Package: $package" "$work/control" || fail "the package's name is not $package"
  grep -qx "Version: $deb_version" "$work/control" || fail "the package's version is not $deb_version"
  if [ "$static" = ON ]; then
    # It stands in for the package "tolvane" and takes its place.
    for field in Provides Conflicts Replaces; do
      grep -qx "$field: tolvane" "$work/control" || fail "no $field: tolvane"
    done
  elif grep -q "^\(Provides\|Conflicts\|Replaces\):" "$work/control"; then
    fail "the package tolvane has a Provides, Conflicts or Replaces field"
  fi
  grep -qx "Recommends: xdg-utils" "$work/control" || fail "no Recommends: xdg-utils"
  grep -qx "Suggests: cups-client, pkexec" "$work/control" || fail "no Suggests: cups-client, pkexec"
  if [ "$static_runtime" = ON ]; then
    grep -q "^Built-Using: .*gcc" "$work/control" || fail "Built-Using does not name the C++ runtime's source"
  else
    grep -q "^Built-Using:" "$work/control" && fail "Built-Using is set, though nothing is linked in static"
    grep -q "^Depends: .*libstdc++6" "$work/control" || fail "the shared C++ runtime is not a dependency"
  fi
  if [ "$static" = ON ]; then
    grep -q "^Built-Using: .*glibc" "$work/control" || fail "Built-Using does not name glibc"
  else
    grep -q "^Depends: .*libc6" "$work/control" || fail "the shared-glibc variant does not depend on libc6"
  fi
  files=$(dpkg-deb --contents "$deb" | awk '{print $NF}' | sed -n 's|^\./usr/\(.\)|\1|p' | grep -v '/$' \
    | LC_ALL=C sort)
  expect_same "the .deb's files under /usr" "$deb_files" "$files"
  dpkg-deb -x "$deb" "$work/root"
  docs=$work/root/usr/share/doc/$package
  epoch=$(epoch_of "$build")
  zcat "$docs/changelog.Debian.gz" | head -n 1 | grep -q "^tolvane ($deb_version) " \
    || fail "the changelog's first entry is not version $deb_version"
  zcat "$docs/changelog.Debian.gz" | grep -qF " -- The Tolvane developers <developers@tolvane.github.io>  $(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S +0000')" \
    || fail "the changelog's date is not SOURCE_DATE_EPOCH's ($epoch)"
  grep -qx "Source: https://github.com/tolvane/tolvane" "$docs/copyright" || fail "the copyright file's Source is not the source"
  # A paragraph of its own for each licence of a part linked in static, the GCC Runtime Library
  # Exception's text in full (Debian's common-licenses has none).
  paragraph() { awk -v head="License: $1" '$0 == head { on = 1; print; next } on && /^$/ { exit } on { print }' "$docs/copyright"; }
  gcc_licence="GPL-3+ with GCC-Runtime-Library-3.1 exception"
  if [ "$static_runtime" = ON ]; then
    grep -q "libstdc++.a of gcc" "$docs/copyright" || fail "the copyright file does not name the C++ runtime it contains"
    grep -q "^License: Expat and $gcc_licence" "$docs/copyright" || fail "usr/bin/tolvane's licence does not name the C++ runtime's"
    paragraph "$gcc_licence" | grep -q "^ GCC RUNTIME LIBRARY EXCEPTION$" \
      || fail "the copyright file has no paragraph with the GCC Runtime Library Exception's text"
    paragraph "$gcc_licence" | grep -q "common-licenses/GPL-3" || fail "the GPL-3 is not named"
  elif grep -q "GCC" "$docs/copyright"; then
    fail "the copyright file names GCC's runtime, which is not linked in"
  fi
  if [ "$static" = ON ]; then
    grep -q "libc.a of glibc" "$docs/copyright" || fail "the copyright file does not name the glibc it contains"
    paragraph "LGPL-2.1+" | grep -q "common-licenses/LGPL-2.1" || fail "the copyright file has no LGPL-2.1+ paragraph"
  else
    # The checked variants are in use where the compiler cannot prove a size, and the calls left
    # unchecked are those the lintian override gives reasons for.
    imports=$(nm -D --undefined-only "$work/root/usr/bin/tolvane" | awk '{print $2}' | sed 's/@.*//')
    if [ "$(cache_value "$build" CMAKE_BUILD_TYPE)" != Debug ]; then
      grep -qx '__memcpy_chk' <<<"$imports" || fail "usr/bin/tolvane calls no checked function (built without _FORTIFY_SOURCE?)"
    fi
    listed=/usr/share/lintian/data/binaries/hardened-functions
    if [ -f "$listed" ]; then
      unchecked=$(grep -vx -f <(tr ' ' '\n' <<<"$unchecked_allowed") <<<"$imports" \
        | grep -x -f <(grep -v '^#' "$listed" | grep .) || true)
      [ -z "$unchecked" ] || fail "usr/bin/tolvane calls unchecked, unlike the lintian override says: $unchecked"
    fi
  fi
  zcat "$docs/README.md.gz" | cmp -s - "$source_dir/README.md" || fail "README.md.gz is not the README"
  if readelf -S "$work/root/usr/bin/tolvane" | grep -q '\.comment'; then fail "usr/bin/tolvane keeps its .comment section"; fi
  if [ -n "$tgz" ]; then
    files=$(tar -tzf "$tgz" | grep -v '/$' | cut -d/ -f2- | LC_ALL=C sort)
    expect_same "the .tar.gz's files" "$linux_files" "$files"
  fi
  if command -v lintian >/dev/null; then
    # Every tag counts, down to the informational and pedantic ones: only the overridden stay
    # silent.
    lintian -I -E --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>"$work/lintian.err"
    status=$?
    sed 's/^/    lintian: /' "$work/lintian"
    grep -v 'running with root privileges' "$work/lintian.err" | sed 's/^/    lintian (stderr): /'
    [ $status = 0 ] || fail "lintian failed (status $status)"
    [ -s "$work/lintian" ] && fail "lintian reports tags"
  else
    echo "lintian is not installed: the .deb was not checked by it (scripts/install-deps.sh installs it)"
    [ $failures = 0 ] && exit 77
  fi
  ;;
zip|zipdir)
  # zip: cpack's output of the build folder; zipdir: a folder of packages made before (the
  # release's files, checked on another machine).
  if [ "$mode" = zip ]; then
    build=$1 version=$2 schemas=${3:-}
    out=$work/out
    cpack --config "$build/CPackConfig.cmake" -B "$out" >"$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log"; exit 1; }
  else
    out=$1 version=$2 schemas=${3:-}
  fi
  zip=$out/tolvane-$version-win64.zip
  [ -f "$zip" ] || { fail "no tolvane-$version-win64.zip was made"; ls "$out"; exit 1; }
  listing=$(cmake -E tar tf "$zip" | LC_ALL=C sort)
  echo "$(basename "$zip"):"
  echo "$listing" | sed 's/^/    /'
  # The same layout in every release: the files at the top, no folder.
  expect_same "the .zip's files" "$(printf "%s\n" LICENSE README.md tolvane.exe tolvane.ps1)" "$listing"
  (cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the .zip"
  grep -q "  $(basename "$zip")\$" "$out/SHA256SUMS" || fail "SHA256SUMS does not list the .zip"
  # Scoop's manifest at the top and in a bucket's layout, winget's in the community
  # repository's, and both layouts in one archive for the release.
  winget_dir=manifests/t/Tolvane/Tolvane/$version
  for manifest in tolvane.json bucket/tolvane.json "$winget_dir/Tolvane.Tolvane.yaml" \
                  "$winget_dir/Tolvane.Tolvane.installer.yaml" \
                  "$winget_dir/Tolvane.Tolvane.locale.en-US.yaml" \
                  "tolvane-$version-manifests.zip" "tolvane-$version-manifests.zip.sha256"; do
    [ -f "$out/$manifest" ] || fail "cpack wrote no $manifest"
  done
  grep -q "  tolvane-$version-manifests.zip\$" "$out/SHA256SUMS" \
    || fail "SHA256SUMS does not list tolvane-$version-manifests.zip"
  grep -q "\"hash\": \"$(cut -d' ' -f1 "$zip.sha256")\"" "$out/tolvane.json" \
    || fail "tolvane.json does not hold the .zip's hash"
  if [ -n "$schemas" ]; then
    "$python" "$(dirname "$0")/check_manifests.py" "$out" "$version" "$schemas"
    status=$?
    if [ $status = 77 ]; then
      [ $failures = 0 ] && exit 77
    elif [ $status != 0 ]; then
      fail "the Scoop and winget manifests"
    fi
  fi
  ;;
*)
  echo "check_install.sh: unknown check $mode" >&2; exit 2 ;;
esac

[ $failures = 0 ] && echo "passed" || exit 1
