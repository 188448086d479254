#!/usr/bin/env bash
# Builds the fuzz harnesses with clang (preset "fuzz", folder build-fuzz), seeds each corpus from
# files the suite writes, and runs every harness for the given seconds (default 600), one at a time.
# Usage: fuzz/run.sh [seconds] [harness ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(fuzz_media_files fuzz_media_editor fuzz_page_style fuzz_transcript_file)
cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_make_seeds "${harnesses[@]}"
corpus=build-fuzz/corpus
build-fuzz/bin/fuzz_make_seeds "$corpus"
for h in "${harnesses[@]}"; do
  mkdir -p "$corpus/$h" "build-fuzz/findings/$h"
  echo "== $h for $seconds s"
  ASAN_OPTIONS=detect_leaks=1 build-fuzz/bin/"$h" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build-fuzz/findings/$h/" "$corpus/$h" 2>&1 | grep -E "^#[0-9]+ +(DONE|INITED)|ERROR|SUMMARY|Done" || true
done
