#!/usr/bin/env bash
# Sets up, builds and starts a program of the suite: scripts/run.sh [Wrenfield|Glossarist] [args...]
# Glossarist without a dictionary opens a sample dictionary, made on first use from the word list
# in maintenance/tools/sample-words.txt. Wrenfield without a lesson opens a sample lesson, made on
# first use (with its text spoken into the lesson's ".wav" where espeak-ng is installed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
program="${1:-Wrenfield}"
shift || true
if [ -x "build/bin/$program" ]; then
  if [ "$program" = Glossarist ] && [ $# -eq 0 ]; then
    sample="build/sample/Sample.dct"
    if [ ! -e "$sample" ]; then
      mkdir -p build/sample
      build/bin/glossarist-sample "$sample"
    fi
    set -- "$PWD/$sample"
  fi
  if [ "$program" = Wrenfield ] && [ $# -eq 0 ]; then
    lesson="build/sample/Sample Lesson.cvx"
    if [ ! -e "$lesson" ]; then
      mkdir -p build/sample
      # Spoken into "Sample Lesson.wav" beside it where espeak-ng is installed.
      build/bin/wrenfield-sample "$lesson"
    fi
    set -- "$PWD/$lesson"
  fi
  exec "build/bin/$program" "$@"
fi
echo "Built the libraries and their tests; the program '$program' is not there yet." >&2
for p in Wrenfield Glossarist; do
  [ -x "build/bin/$p" ] || echo "  not built yet: $p" >&2
done
