#!/usr/bin/env bash
# Wall and CPU time (user + system of every process a stage starts) of each stage of a script.
#
# Sourced:   . scripts/stage-times.sh; stage "build default" cmake --build ...; stage_report
# Run:       scripts/stage-times.sh <command...>   times the whole command as one stage.
# The table goes to standard error and, when TESS_STAGE_TIMES names a file, is appended there.

_stage_rows=()

# Children's user and system seconds so far. "times" must run in this shell (a command
# substitution would report its own children), so its output goes through a file.
_stage_file="$(mktemp)"
trap 'rm -f "$_stage_file"' EXIT
_stage_cpu() {
  times > "$_stage_file"
}
_stage_cpu_last() {
  awk 'function sec(x,  m) { m = x; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", x); sub(/s$/, "", x); return m * 60 + x }
    END { printf "%.2f %.2f\n", sec($1), sec($2) }' "$_stage_file"
}

# stage <name> <command...>: runs the command, records its times, returns its status.
stage() {
  local name="$1"; shift
  local t0 c0 c1 rc
  t0="$EPOCHREALTIME"
  _stage_cpu; c0="$(_stage_cpu_last)"
  rc=0
  "$@" || rc=$?
  _stage_cpu; c1="$(_stage_cpu_last)"
  _stage_rows+=("$(awk -v n="$name" -v t0="$t0" -v t1="$EPOCHREALTIME" -v c0="$c0" -v c1="$c1" -v rc="$rc" 'BEGIN {
      split(c0, a, " "); split(c1, b, " "); u = b[1] - a[1]; s = b[2] - a[2]
      printf "%-22s %9.1f %9.1f %9.1f %9.1f %s\n", n, t1 - t0, u + s, u, s, (rc ? "failed:" rc : "ok") }')")
  return "$rc"
}

stage_report() {
  local out
  out="$(printf '%-22s %9s %9s %9s %9s %s\n' "stage" "wall s" "cpu s" "user s" "sys s" "result"
         printf '%s\n' "${_stage_rows[@]}"
         printf '%s\n' "${_stage_rows[@]}" | awk '{ w += $(NF-4); c += $(NF-3); u += $(NF-2); s += $(NF-1) }
           END { printf "%-22s %9.1f %9.1f %9.1f %9.1f\n", "total", w, c, u, s }')"
  printf '%s\n' "$out" >&2
  if [ -n "${TESS_STAGE_TIMES:-}" ]; then
    printf '%s\n' "$out" >> "$TESS_STAGE_TIMES"
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if [ "$#" -eq 0 ]; then
    echo "usage: $0 <command...>" >&2
    exit 2
  fi
  rc=0
  stage "$*" "$@" || rc=$?
  stage_report
  exit "$rc"
fi
