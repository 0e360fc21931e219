#!/usr/bin/env bash
# Builds the Windows program as a release ships it and packs it: the windows preset (the
# MinGW-w64 cross build, Release, the program alone, no tests), then cpack's .zip with its
# .sha256, SHA256SUMS and the Scoop and winget manifests, into OUT_DIR. The release workflow
# makes its Windows files with this script, and CI tests the very program it makes.
#
#   bash packaging/windows/build-release.sh OUT_DIR
#
# Environment: TOLVANE_JOBS, parallel build jobs (default 4).
set -euo pipefail
out=${1:?usage: build-release.sh OUT_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
cmake --preset windows -DBUILD_TESTING=OFF
cmake --build --preset windows -j "${TOLVANE_JOBS:-4}" --target tolvane
cpack --config build/windows/CPackConfig.cmake -B "$out"
rm -rf "$out/_CPack_Packages"
