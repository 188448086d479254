#!/usr/bin/env bash
# Builds and runs every benchmark program (build/bin/bench_*), each printing its figure beside a
# floor measured in the same run. A benchmark that fails does not stop the others; the ones that
# failed are named at the end (and the script's status is then 1).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only || exit 1
TESS_PACKAGE_LIST=scripts/bench-packages.txt scripts/setup.sh --packages-only || exit 1
cmake --preset default >/dev/null || exit 1
cmake --build --preset default -j "$(nproc)" || exit 1
failed=()
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
  status=$?
  if [ $status -ne 0 ]; then
    echo "!! $(basename "$b") failed (status $status)"
    failed+=("$(basename "$b")")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "every benchmark ran"
