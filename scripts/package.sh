#!/usr/bin/env bash
# Builds the programs in build-deb/ (no tests, no benchmarks) and makes the
# Debian packages there, their programs stripped:
#   zelmora_<version>_<arch>.deb          both programs, manual pages, bash
#                                         completion, desktop entry, icons, metainfo
#   zelmora-convert_<version>_<arch>.deb  the command-line tool alone, for servers
# Install one with apt, which brings its dependencies:
#   sudo apt install ./build-deb/zelmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build-deb
cmake -S . -B "$build" -G Ninja -DZELMORA_BUILD_GUI=ON \
  -DZELMORA_BUILD_TESTS=OFF -DZELMORA_BUILD_BENCH=OFF -DZELMORA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2
rm -f "$build"/zelmora*.deb
(cd "$build" && cpack -G DEB >/dev/null && cpack -G DEB -D ZELMORA_PACKAGE=convert >/dev/null)
ls "$build"/zelmora*.deb
