#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the hostile-input tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
scripts/setup.sh default
ctest --preset default -j "$jobs"
if [ "${TESS_SKIP_ASAN:-0}" != 1 ]; then
  scripts/setup.sh asan
  ctest --preset asan -j "$jobs"
fi
