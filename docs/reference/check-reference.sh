#!/usr/bin/env bash
# Makes the reference of RKL's headers with every doxygen warning an error.
#   check-reference.sh DOXYFILE     (status 77: doxygen is not installed)
set -u
command -v doxygen >/dev/null || { echo "doxygen is not installed (apt-get install doxygen): skipped"; exit 77; }
cd "$(dirname "$1")" || exit 1
log=$(doxygen "$1" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$log" ]; then
  printf '%s\n' "$log"
  echo "FAILED: doxygen reports the above (status $status)"
  exit 1
fi
echo "passed: the reference has no warning"
