#!/usr/bin/env bash
# Formats the C++ sources (the .h and .cpp files of app/, lib/, platform/, tools/, examples/,
# tests/ and fuzz/) in place with clang-format 14 and the tree's .clang-format.
#   bash scripts/format.sh            rewrite the files that differ, and name them
#   bash scripts/format.sh --check    change nothing; show the difference and fail if any file
#                                     differs from its formatted form
# Exit status: 0 done (or, with --check, nothing to change), 1 files differ (--check), 2 usage
# or a failing clang-format, 77 clang-format 14 is not there (another major version lays some
# constructs out differently, so it would not judge the code the same way).
#
# CLANG_FORMAT names the program to use; otherwise clang-format-14, then clang-format.
set -u
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "format.sh: unknown argument: $1 (use --check or nothing)" >&2; exit 2 ;;
esac

wanted_major=14
major_of() { "$1" --version 2>/dev/null | sed -n 's/.*version \([0-9][0-9]*\)\..*/\1/p' | head -n 1; }

# A program named in CLANG_FORMAT is the only one tried; otherwise the versioned name first.
if [ -n "${CLANG_FORMAT:-}" ]; then candidates=("$CLANG_FORMAT"); else
  candidates=("clang-format-$wanted_major" clang-format); fi
tool=
for candidate in "${candidates[@]}"; do
  command -v "$candidate" >/dev/null 2>&1 || continue
  if [ "$(major_of "$candidate")" = "$wanted_major" ]; then tool=$candidate; break; fi
done
if [ -z "$tool" ]; then
  found=
  for candidate in "${candidates[@]}"; do
    command -v "$candidate" >/dev/null 2>&1 && { found=$candidate; break; }
  done
  if [ -n "$found" ]; then
    echo "format.sh: skipped: clang-format $wanted_major is needed, $found is version" \
         "$(major_of "$found") (apt-get install clang-format-$wanted_major)" >&2
  else
    echo "format.sh: skipped: clang-format $wanted_major is not installed" \
         "(apt-get install clang-format)" >&2
  fi
  exit 77
fi

folders=(app lib platform tools examples tests fuzz)
mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "format.sh: no source files found under ${folders[*]}" >&2
  exit 2
fi

scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
differ=0
lines=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file "$f" >"$scratch"; then
    echo "format.sh: $tool failed on $f" >&2
    exit 2
  fi
  cmp -s "$f" "$scratch" && continue
  differ=$((differ + 1))
  if [ $check = 1 ]; then
    diff -u --label "$f" --label "$f (formatted)" "$f" "$scratch"
    lines=$((lines + $(diff "$f" "$scratch" | grep -c '^<')))
  else
    cat "$scratch" >"$f"
    echo "formatted $f"
  fi
done

if [ $check = 1 ]; then
  if [ $differ -gt 0 ]; then
    echo "format.sh: $differ of ${#files[@]} files differ from their formatted form ($lines lines);" \
         "bash scripts/format.sh rewrites them" >&2
    exit 1
  fi
  echo "format.sh: all ${#files[@]} files are formatted"
fi
exit 0
