#!/usr/bin/env bash
# Installs what the web page's build and browser tests need: Debian's
# emscripten (with its node modules), node and npm, and chromium.
# Idempotent: when everything is present it prints nothing and exits at once.
set -euo pipefail

packages=(emscripten nodejs chromium python3 unzip fonts-noto-core)
# A node from elsewhere may bring its own npm; Debian's is needed only without one.
command -v npm >/dev/null 2>&1 || packages+=(npm)
bash "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
