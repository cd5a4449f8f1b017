#!/usr/bin/env bash
# Builds the web page into OUT (default build-web/): the core's libraries
# and the C face in web/core compiled to WebAssembly by CMake with
# emscripten's toolchain (the same targets the window and the command line
# link; see web/CMakeLists.txt), and the page's own files. Two compiler
# jobs at most.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-web}"
out="$(mkdir -p "$out" && cd "$out" && pwd)"
objdir="$out-obj"   # the build beside the page, so that the page's folder holds only what is served

# Debian's emscripten runs its JavaScript optimizer with the system's node
# modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
emcmake cmake -S "$root" -B "$objdir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DZELMORA_WEB_PAGE_DIR="$out" >/dev/null
cmake --build "$objdir" -j2 --target zelmora_web_page
echo "web page built in $out"
