#!/usr/bin/env bash
# Installs what the web page's build and browser tests need: Debian's
# emscripten (with its node modules), node and npm, and chromium.
# Idempotent: when everything is present it prints nothing and exits at once.
set -euo pipefail

packages=(emscripten nodejs chromium python3 unzip fonts-noto-core)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# A node from elsewhere may bring its own npm; Debian's is needed only without one.
command -v npm >/dev/null 2>&1 || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
