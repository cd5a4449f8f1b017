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

# Best of three: "ELAPSED CPU" in milliseconds (CPU = user + system time,
# which a busy machine disturbs less than the elapsed time).
best_time() {
  local best="" best_cpu="" e u s ms cpu
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %U %S' -o "$work/time" "$@"
    read -r e u s <"$work/time"
    ms=$(awk -v e="$e" 'BEGIN { printf "%d", e * 1000 }')
    cpu=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
  done
  echo "$best $best_cpu"
}
# "NAME ELAPSED CPU" against the reference's: both times and both ratios.
show() {
  local name=$1 ms=$2 cpu=$3 ref_ms=$4 ref_cpu=$5 goal=${6:-}
  printf '  %-40s %6d ms (%4.2f x)   CPU %6d ms (%4.2f x)%s\n' "$name" "$ms" \
    "$(awk -v a="$ms" -v b="$ref_ms" 'BEGIN { print a / b }')" "$cpu" \
    "$(awk -v a="$cpu" -v b="$ref_cpu" 'BEGIN { print a / (b > 0 ? b : 1) }')" "$goal"
}
rate() { awk -v mib="$1" -v ms="$2" 'BEGIN { printf "%.0f MiB/s", mib * 1000 / ms }'; }

head -c $((iconv_mib * 1024 * 1024)) /dev/urandom >"$work/in.bin"
run_cli() { "$bin" -f NAFITHA -t utf-8 "$work/in.bin" >"$work/cli.out"; }
run_iconv() { iconv -f NAFITHA -t UTF-8 "$work/in.bin" >"$work/iconv.out"; }
export bin work
export -f run_cli run_iconv
read -r cli_ms cli_cpu < <(best_time bash -c run_cli)
read -r iconv_ms iconv_cpu < <(best_time bash -c run_iconv)
cmp -s "$work/cli.out" "$work/iconv.out" || { echo "iconv and zelmora-convert differ" >&2; exit 1; }
# The module through iconv(3) in blocks, as zelmora-convert reads: the
# iconv program first reads its whole input into memory.
cc -O2 -o "$work/iconv_stream" bench/iconv_stream.c
run_stream() { "$work/iconv_stream" NAFITHA UTF-8 <"$work/in.bin" >"$work/iconv.out"; }
export -f run_stream
read -r stream_ms stream_cpu < <(best_time bash -c run_stream)
cmp -s "$work/cli.out" "$work/iconv.out" || { echo "iconv(3) and zelmora-convert differ" >&2; exit 1; }
echo "NAFITHA to UTF-8, $iconv_mib MiB of random bytes (x: against zelmora-convert):"
show "zelmora-convert ($(rate "$iconv_mib" "$cli_ms"))" "$cli_ms" "$cli_cpu" "$cli_ms" "$cli_cpu"
show "iconv -f NAFITHA -t UTF-8" "$iconv_ms" "$iconv_cpu" "$cli_ms" "$cli_cpu" "   goal: at most 1.2"
show "iconv(3) in 128 KiB blocks" "$stream_ms" "$stream_cpu" "$cli_ms" "$cli_cpu"
rm -f "$work/iconv.out" "$work/cli.out"

head -c $((python_mib * 1024 * 1024)) /dev/urandom >"$work/py.bin"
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
# Python's own single-byte codec on the same pieces: the floor of a codec.
run_cp1256() {
  "$python" -c 'import sys
with open(sys.argv[1], "rb") as f:
    while piece := f.read(1 << 20):
        piece.decode("cp1256")' "$work/py.bin"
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
export python
export -f run_cli_py run_decode run_cp1256 run_utf8 run_open
read -r cli_ms cli_cpu < <(best_time bash -c run_cli_py)
read -r decode_ms decode_cpu < <(best_time bash -c run_decode)
read -r cp1256_ms cp1256_cpu < <(best_time bash -c run_cp1256)
read -r utf8_ms utf8_cpu < <(best_time bash -c run_utf8)
read -r open_ms open_cpu < <(best_time bash -c run_open)
cmp -s "$work/cli.out" "$work/decode.out" || { echo "bytes.decode to UTF-8 and zelmora-convert differ" >&2; exit 1; }
cmp -s "$work/cli.out" "$work/open.out" || { echo "open(encoding=) and zelmora-convert differ" >&2; exit 1; }
echo "NAFITHA to UTF-8 in Python, $python_mib MiB, interpreter start included (x: against zelmora-convert):"
show "zelmora-convert ($(rate "$python_mib" "$cli_ms"))" "$cli_ms" "$cli_cpu" "$cli_ms" "$cli_cpu"
show "bytes.decode(\"nafitha\"), 1 MiB pieces" "$decode_ms" "$decode_cpu" "$cli_ms" "$cli_cpu" "   goal: at most 2"
show "bytes.decode(\"cp1256\") (Python's own)" "$cp1256_ms" "$cp1256_cpu" "$cli_ms" "$cli_cpu"
show "the same, written out as UTF-8" "$utf8_ms" "$utf8_cpu" "$cli_ms" "$cli_cpu"
show "open(encoding=\"nafitha\") into UTF-8" "$open_ms" "$open_cpu" "$cli_ms" "$cli_cpu"
