#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt (when missing), configures and builds.
# Usage: scripts/setup.sh [preset]   (default: "default")
#        scripts/setup.sh --packages-only
# TESS_PACKAGE_LIST names another list (bench/run.sh: scripts/bench-packages.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

mapfile -t pkgs < <(grep -vE '^\s*(#|$)' "${TESS_PACKAGE_LIST:-scripts/packages.txt}")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y "${missing[@]}"
  # The FTP tests start vsftpd themselves, on loopback; the service the package starts stays off.
  if [[ " ${missing[*]} " == *" vsftpd "* ]] && [ -d /run/systemd/system ]; then
    $sudo_cmd systemctl disable --now vsftpd || true
  fi
fi
[ "$preset" = "--packages-only" ] && exit 0

# The compiler cache's settings come with the build (cmake/TessCompileCache.cmake).
jobs="$(nproc)"
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$jobs"
