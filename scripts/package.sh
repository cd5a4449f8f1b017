#!/usr/bin/env bash
# Builds the programs in build-deb/ (no tests, no benchmarks) and makes the
# Debian packages there, their programs stripped:
#   zelmora_<version>_<arch>.deb          both programs, manual pages, bash
#                                         completion, desktop entry, icons, metainfo
#   zelmora-convert_<version>_<arch>.deb  the command-line tool alone, for servers
#   libzelmora1_<version>_<arch>.deb      the C library and its glibc iconv module
#   libzelmora-dev_<version>_<arch>.deb   its header, link name and pkg-config file
#   python3-zelmora_<version>_<arch>.deb  the Python module
# Install one with apt, which brings its dependencies:
#   sudo apt install ./build-deb/zelmora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build-deb
cmake -S . -B "$build" -G Ninja -DZELMORA_BUILD_GUI=ON \
  -DZELMORA_BUILD_TESTS=OFF -DZELMORA_BUILD_BENCH=OFF -DZELMORA_SANITIZE=OFF >/dev/null
cmake --build "$build" -j2
rm -f "$build"/*zelmora*.deb
(cd "$build" && cpack -G DEB >/dev/null &&
  for variant in convert lib dev python; do cpack -G DEB -D ZELMORA_PACKAGE=$variant >/dev/null; done)
ls "$build"/*zelmora*.deb
