#!/usr/bin/env bash
# The web page's benchmark: converting a large file in headless chromium
# against zelmora-convert, detection of a 1 KiB file, the page's size and its
# first render.  bash bench/web_page.sh [MIB]   (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-web-deps.sh
[ -x build/bin/zelmora-convert ] || {
  cmake -S . -B build -G Ninja -DZELMORA_BUILD_GUI=OFF -DZELMORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build -j1 --target zelmora-convert
}
bash web/build.sh build-web >/dev/null
[ -d web/node_modules ] || (cd web && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
node bench/web_page.mjs build/bin/zelmora-convert build-web bench/out/web "${1:-100}"
