#!/usr/bin/env bash
# Installs what is missing, builds Zelmora and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DZELMORA_BUILD_GUI=ON -DZELMORA_BUILD_BENCH=ON -DZELMORA_SANITIZE=OFF >/dev/null
cmake --build build -j2

bin=build/bin
if [ -x "$bin/zelmora" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: Zelmora is a desktop program."
    echo "Start it on a virtual display:   xvfb-run -a $bin/zelmora"
    echo "Or convert from the command line: $bin/zelmora-convert --help"
    exit 1
  fi
  exec "$bin/zelmora" "$@"
fi

# Until the desktop program is built, show the converter at work on a sample.
sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
printf '\xF4\xE0\xAB\xAC 1\n' >"$sample/nafitha.txt"
echo "Sample in NAFITHA: $(xxd -p "$sample/nafitha.txt")"
"$bin/zelmora-convert" -f NAFITHA -o "$sample/w_nafitha.txt" "$sample/nafitha.txt"
echo "Converted to Windows-1256: $(xxd -p "$sample/w_nafitha.txt")"
echo "As UTF-8: $("$bin/zelmora-convert" -f NAFITHA -t utf-8 "$sample/nafitha.txt")"
