#!/usr/bin/env bash
# Installs what building and testing Tolvane needs on Debian: the native toolchain and
# GoogleTest, the MinGW-w64 cross compiler, Wine, and the tools the tests use (the shells whose
# completions are checked, the manual page's lint, lintian for the .deb, Python's PE, schema and
# YAML readers for the Windows program and its manifests, clang-format for the style check,
# doxygen for the reference of the library), and
# from the npm registry the validator of the GitHub workflows, into build/tools/. Packages that
# are already installed are skipped, so a second run costs a second. Run it before
# scripts/test-all.sh, which installs nothing.
set -eu

packages=(
  cmake g++ make
  googletest libgtest-dev
  g++-mingw-w64-x86-64 wine64
  clang libclang-rt-14-dev
  python3 python3-pyte
  locales valgrind
  bash zsh fish mandoc groff-base
  dpkg-dev debhelper lintian
  pkg-config
  python3-pefile python3-jsonschema python3-yaml
  clang-format
  doxygen
)
# The workflow validator, at a fixed version (tests/install/check_workflows.sh runs it).
action_validator_version=0.6.0
action_validator_dir=build/tools/action-validator
# A locale whose decimal separator is ",", for the locale-independence tests.
test_locale="de_DE.UTF-8"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
    echo "install-deps: need root to run: $*" >&2; return 1; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "install-deps: generating the $test_locale locale"
  if [ -f /etc/locale.gen ] && ! grep -q "^$test_locale UTF-8" /etc/locale.gen; then
    echo "$test_locale UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
fi

# npm is not installed for it: where npm is missing, the workflow check says so and skips.
cd "$(dirname "$0")/.."
validator=$action_validator_dir/node_modules/@action-validator/cli/package.json
if command -v npm >/dev/null; then
  if ! grep -q "\"version\": \"$action_validator_version\"" "$validator" 2>/dev/null; then
    echo "install-deps: installing @action-validator/cli@$action_validator_version into $action_validator_dir"
    mkdir -p "$action_validator_dir"
    npm install --prefix "$action_validator_dir" --no-audit --no-fund --no-save --loglevel=error \
      "@action-validator/cli@$action_validator_version" >/dev/null
  fi
else
  echo "install-deps: npm is not installed: the GitHub workflows will not be validated"
fi
