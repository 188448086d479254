#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite, then the hostile-input tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (a build of only those tests and what they
# link). Prints the wall and CPU time of each stage at the end.
#   TESS_DEBUG_INFO=1   lighter debug information (-g1) for the default build, as CI uses
#   TESS_SKIP_ASAN=1    leaves out the sanitizer pass
#   TESS_STAGE_TIMES=f  also appends the table of stage times to the file f
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage-times.sh
jobs="$(nproc)"
trap stage_report EXIT

stage "set-up" scripts/setup.sh --packages-only
stage "configure default" cmake --preset default -DTESS_DEBUG_INFO="${TESS_DEBUG_INFO:-}"
stage "build default" cmake --build --preset default -j "$jobs"
stage "test default" ctest --preset default -j "$jobs"
if [ "${TESS_SKIP_ASAN:-0}" != 1 ]; then
  stage "configure asan" cmake --preset asan
  stage "build asan" cmake --build --preset asan -j "$jobs"
  stage "test asan" ctest --preset asan -j "$jobs"
fi
