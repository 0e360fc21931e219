#!/usr/bin/env bash
# Checks the GitHub workflows (.github/workflows/*.yml):
# - every action that is not this repository's own (./...) is pinned by the full commit hash
#   of its release, with that release's tag in a comment ("uses: owner/name@<40 hex> # v1.2.3"):
#   a tag or a branch can be moved to other code after the workflow was reviewed;
# - no run: script reads an event's or a dispatch's text through ${{ }}, which would paste that
#   text into the script before the shell reads it (a tag or branch name is chosen by whoever
#   pushes it); such texts reach a script through env: instead;
# - the release, CI and scheduled workflows do what they are for (below; where python3-yaml is);
# - each validates against the workflow schema with @action-validator/cli, which
#   scripts/install-deps.sh installs into build/tools/ at a fixed version. They cannot run
#   here; this catches what would stop them before their first step.
#
#   check_workflows.sh SOURCE_DIR
#
# Exit status 77 (skipped) where the validator is not installed (a clean clone), after the
# first two checks, which need nothing but the shell.
set -uo pipefail
source_dir=$1
validator=$source_dir/build/tools/action-validator/node_modules/.bin/action-validator
failures=0 count=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

workflows=()
for workflow in "$source_dir"/.github/workflows/*.yml; do
  [ -f "$workflow" ] && workflows+=("$workflow")
done
[ ${#workflows[@]} -gt 0 ] || { echo "FAILED: no workflows in .github/workflows"; exit 1; }

pin='[A-Za-z0-9_.-]+/[A-Za-z0-9_./-]+@[0-9a-f]{40}[[:space:]]+#[[:space:]]*v[0-9]+(\.[0-9]+)*'
for workflow in "${workflows[@]}"; do
  name=${workflow#"$source_dir"/}
  while IFS= read -r line; do
    number=${line%%:*} text=${line#*:}
    action=$(printf '%s\n' "$text" | sed -E 's/^[[:space:]]*(-[[:space:]]*)?uses:[[:space:]]*//')
    action=${action%\"} action=${action#\"}
    case $action in
      ./*) continue ;;  # an action of this repository
    esac
    printf '%s\n' "$action" | grep -Eqx "$pin[[:space:]]*" \
      || fail "$name:$number: the action is not pinned by a commit hash with its tag: $action"
  done < <(grep -nE '^[[:space:]]*(-[[:space:]]*)?uses:' "$workflow")

  # The lines of each run: block (the run: line and those indented deeper than its key).
  injected=$(awk '
    function indent(s) { match(s, /^[ ]*/); return RLENGTH }
    inside && NF && indent($0) <= key { inside = 0 }
    /^[ ]*(- )?run:/ { inside = 1; key = indent($0); sub(/- /, "  ", $0); key = indent($0) }
    inside && /\$\{\{[^}]*(github\.event\.|inputs\.|github\.head_ref)/ { print FNR ": " $0 }
  ' "$workflow")
  if [ -n "$injected" ]; then
    fail "$name: a run: script reads an outside text through \${{ }} (pass it in env:):"
    printf '%s\n' "$injected" | sed 's/^/    /'
  fi
done

# What the workflows are for, where python3-yaml can read them: the release only of a tag whose
# commit passed CI (never from the tag's push alone), publishing again updates the release, the
# Windows runner tests the program that the release's own script builds, and a scheduled run
# does what .ci/run does.
python=${TOLVANE_PYTHON:-python3}
if "$python" -c "import yaml" 2>/dev/null; then
  "$python" - "$source_dir/.github/workflows" <<'PYTHON' || failures=$((failures + 1))
import os, sys, yaml

folder = sys.argv[1]
flows = {}
for name in sorted(os.listdir(folder)):
    if name.endswith(".yml"):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            flows[name] = yaml.load(f, Loader=yaml.BaseLoader)  # "on" stays a text
failures = []

def steps(job):
    return job.get("steps", []) if isinstance(job, dict) else []

def runs(job):
    return "\n".join(step.get("run", "") for step in steps(job))

release = flows.get("release.yml", {})
triggers = release.get("on", {})
if "push" in triggers:
    failures.append("release.yml starts on a push, before CI has passed for the commit")
if triggers.get("workflow_run", {}).get("workflows") != ["ci"]:
    failures.append("release.yml does not start from the ci workflow's run")
if "workflow_dispatch" not in triggers:
    failures.append("release.yml cannot be run again by hand")
release_runs = "\n".join(runs(job) for job in release.get("jobs", {}).values())
if "gh release upload" not in release_runs or "--clobber" not in release_runs:
    failures.append("release.yml does not update the files of an existing release")
if "packaging/windows/build-release.sh" not in release_runs:
    failures.append("release.yml does not build the Windows program with build-release.sh")

jobs = flows.get("ci.yml", {}).get("jobs", {})
builders = {name for name, job in jobs.items() if "packaging/windows/build-release.sh" in runs(job)}
shipped = [name for name, job in jobs.items()
           if job.get("runs-on") == "windows-latest" and "run_e2e.py" in runs(job)
           and "run_codepage.py" in runs(job)
           and builders & set([job.get("needs")] if isinstance(job.get("needs"), str)
                              else job.get("needs", []))]
if not shipped:
    failures.append("ci.yml has no windows-latest job that runs the end-to-end and code-page "
                    "suites on the program build-release.sh made")

scheduled = [name for name, flow in flows.items() if "schedule" in flow.get("on", {})
             and any(".ci/run" in runs(job) for job in flow.get("jobs", {}).values())]
if not scheduled:
    failures.append("no scheduled workflow runs .ci/run")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
PYTHON
fi

if [ ! -x "$validator" ]; then
  [ $failures = 0 ] || exit 1
  echo "the validator is not installed (bash scripts/install-deps.sh installs it into" \
       "build/tools/): the workflows' schema was not checked"
  exit 77
fi
for workflow in "${workflows[@]}"; do
  count=$((count + 1))
  if out=$("$validator" "$workflow" 2>&1); then
    echo "valid: ${workflow#"$source_dir"/}"
  else
    fail "${workflow#"$source_dir"/}"; echo "$out" | sed 's/^/    /'
  fi
done
[ $failures = 0 ] && echo "passed" || exit 1
