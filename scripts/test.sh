#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite.
# The core and command-line suites run once more under AddressSanitizer and
# UndefinedBehaviorSanitizer first; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== sanitizer build (core and command line)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELMORA_SANITIZE=ON \
  -DZELMORA_BUILD_GUI=OFF -DZELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

echo "== web page's engine (the conformance table runs it in node)"
bash scripts/install-web-deps.sh
bash web/build.sh build-web

echo "== full build"
cmake -S . -B build -G Ninja -DZELMORA_BUILD_GUI=ON -DZELMORA_BUILD_BENCH=ON -DZELMORA_SANITIZE=OFF >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== fuzz targets, a few seconds each"
bash fuzz/run.sh 5

echo "== web page in headless chromium"
bash scripts/test-web.sh build/bin/zelmora-convert
