#!/usr/bin/env bash
# Validates the GitHub workflows (.github/workflows/*.yml) against the workflow schema with
# @action-validator/cli, which scripts/install-deps.sh installs into build/tools/ at a fixed
# version. They cannot run here; this catches what would stop them before their first step.
#
#   check_workflows.sh SOURCE_DIR
#
# Exit status 77 (skipped) only where npm itself is missing.
set -uo pipefail
source_dir=$1
validator=$source_dir/build/tools/action-validator/node_modules/.bin/action-validator
if [ ! -x "$validator" ]; then
  if ! command -v npm >/dev/null; then
    echo "npm is not installed: the workflows were not validated"; exit 77
  fi
  echo "FAILED: $validator is missing (bash scripts/install-deps.sh installs it)"; exit 1
fi
failures=0 count=0
for workflow in "$source_dir"/.github/workflows/*.yml; do
  [ -f "$workflow" ] || continue
  count=$((count + 1))
  if out=$("$validator" "$workflow" 2>&1); then
    echo "valid: ${workflow#"$source_dir"/}"
  else
    echo "FAILED: ${workflow#"$source_dir"/}"; echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
done
[ $count -gt 0 ] || { echo "FAILED: no workflows in .github/workflows"; exit 1; }
[ $failures = 0 ] && echo "passed" || exit 1
