#!/usr/bin/env bash
# Builds and runs every benchmark program (build/bin/bench_*), each printing its figure beside a
# floor measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
