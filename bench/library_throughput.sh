#!/usr/bin/env bash
# The library's faces against zelmora-convert on the same input:
#   iconv -f NAFITHA -t UTF-8 through the iconv module, 256 MiB
#   the Python codec (bytes.decode("nafitha") and open(..., encoding=...)), 64 MiB
# Uses the installed packages when libzelmora1 / python3-zelmora are
# installed, else the module and library of the build (GCONV_PATH,
# LD_LIBRARY_PATH, PYTHONPATH).
#
#   bash bench/library_throughput.sh                 # binaries from build/
#   ICONV_MIB=1024 PYTHON_MIB=256 BUILD_DIR=build-x bash bench/library_throughput.sh
#
# Each command runs three times from a warm page cache; the best time counts.
# Outputs go to a file in a temp folder next to the input.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "${BUILD_DIR:-build}" && pwd)
iconv_mib=${ICONV_MIB:-256}
python_mib=${PYTHON_MIB:-64}
bin="$build/bin/zelmora-convert"
if [ ! -x "$bin" ] || [ ! -f "$build/gconv/ZELMORA.so" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target zelmora-convert zelmora_gconv
fi
python=/usr/bin/python3   # Debian's, where python3-zelmora installs

if ! iconv -l | grep -E '(^|[ ,])NAFITHA//' >/dev/null; then
  export GCONV_PATH="$build/gconv" LD_LIBRARY_PATH="$build/lib"
  echo "iconv module: $build/gconv (libzelmora1 not installed)"
fi
if ! "$python" -c 'import zelmora' 2>/dev/null; then
  export PYTHONPATH="$PWD/python" ZELMORA_LIBRARY="$build/lib/libzelmora.so.1"
  echo "Python module: $PWD/python (python3-zelmora not installed)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Best of three, in milliseconds.
best_time() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rate() { awk -v mib="$1" -v ms="$2" 'BEGIN { printf "%.0f MiB/s", mib * 1000 / ms }'; }

head -c $((iconv_mib * 1024 * 1024)) /dev/urandom >"$work/in.bin"
run_cli() { "$bin" -f NAFITHA -t utf-8 "$work/in.bin" >"$work/cli.out"; }
run_iconv() { iconv -f NAFITHA -t UTF-8 "$work/in.bin" >"$work/iconv.out"; }
cli_ms=$(best_time run_cli)
iconv_ms=$(best_time run_iconv)
cmp -s "$work/cli.out" "$work/iconv.out" || { echo "iconv and zelmora-convert differ" >&2; exit 1; }
# The module through iconv(3) in blocks, as zelmora-convert reads: the
# iconv program first reads its whole input into memory.
cc -O2 -o "$work/iconv_stream" bench/iconv_stream.c
run_stream() { "$work/iconv_stream" NAFITHA UTF-8 <"$work/in.bin" >"$work/iconv.out"; }
stream_ms=$(best_time run_stream)
cmp -s "$work/cli.out" "$work/iconv.out" || { echo "iconv(3) and zelmora-convert differ" >&2; exit 1; }
echo "NAFITHA to UTF-8, $iconv_mib MiB of random bytes:"
echo "  zelmora-convert              $cli_ms ms  ($(rate "$iconv_mib" "$cli_ms"))"
echo "  iconv (ZELMORA.so)           $iconv_ms ms  ($(rate "$iconv_mib" "$iconv_ms"))  = $(ratio "$iconv_ms" "$cli_ms") x zelmora-convert (goal: at most 1.2)"
echo "  iconv(3) in 128 KiB blocks   $stream_ms ms  ($(rate "$iconv_mib" "$stream_ms"))  = $(ratio "$stream_ms" "$cli_ms") x zelmora-convert"
rm -f "$work/iconv.out" "$work/cli.out"

head -c $((python_mib * 1024 * 1024)) "$work/in.bin" >"$work/py.bin"
rm -f "$work/in.bin"
run_cli_py() { "$bin" -f NAFITHA -t utf-8 "$work/py.bin" >"$work/cli.out"; }
# The codec's own work: the file read and decoded a MiB at a time, as a
# reader of text streams does (decoding it whole costs mostly the memory of
# the whole text).
run_decode() {
  "$python" -c 'import sys, zelmora
with open(sys.argv[1], "rb") as f:
    while piece := f.read(1 << 20):
        piece.decode("nafitha")' "$work/py.bin"
}
# The same text written out as UTF-8: Python'"'"'s own UTF-8 encoder joins in.
run_utf8() {
  "$python" -c 'import sys, zelmora
with open(sys.argv[1], "rb") as f, open(sys.argv[2], "wb") as out:
    while piece := f.read(1 << 20):
        out.write(piece.decode("nafitha").encode("utf-8"))' "$work/py.bin" "$work/decode.out"
}
run_open() {
  "$python" -c 'import shutil, sys, zelmora
with open(sys.argv[1], encoding="nafitha", newline="") as src, open(sys.argv[2], "w", encoding="utf-8", newline="") as dst:
    shutil.copyfileobj(src, dst, 1 << 20)' "$work/py.bin" "$work/open.out"
}
cli_ms=$(best_time run_cli_py)
decode_ms=$(best_time run_decode)
utf8_ms=$(best_time run_utf8)
open_ms=$(best_time run_open)
cmp -s "$work/cli.out" "$work/decode.out" || { echo "bytes.decode to UTF-8 and zelmora-convert differ" >&2; exit 1; }
cmp -s "$work/cli.out" "$work/open.out" || { echo "open(encoding=) and zelmora-convert differ" >&2; exit 1; }
echo "NAFITHA to UTF-8 in Python, $python_mib MiB (interpreter start included):"
echo "  zelmora-convert                          $cli_ms ms  ($(rate "$python_mib" "$cli_ms"))"
echo "  bytes.decode(\"nafitha\"), 1 MiB pieces  $decode_ms ms  = $(ratio "$decode_ms" "$cli_ms") x zelmora-convert (goal: at most 2)"
echo "  the same, written out as UTF-8           $utf8_ms ms  = $(ratio "$utf8_ms" "$cli_ms") x zelmora-convert"
echo "  open(encoding=\"nafitha\") into UTF-8     $open_ms ms  = $(ratio "$open_ms" "$cli_ms") x zelmora-convert"
