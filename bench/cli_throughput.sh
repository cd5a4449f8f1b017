#!/usr/bin/env bash
# Times zelmora-convert against tr with the same byte map and against iconv
# (a table converter) on one large file of random bytes, and measures the
# converter's peak memory.
#
#   bash bench/cli_throughput.sh            # 256 MiB, binary from build/
#   SIZE_MIB=1024 BUILD_DIR=build-x bash bench/cli_throughput.sh
#
# Each command runs three times from a warm page cache; the best time counts.
# Outputs go to a file in a temp folder next to the input, and to /dev/null
# (the conversion without the cost of the file system).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
size_mib=${SIZE_MIB:-256}
bin="$build/bin/zelmora-convert"
if [ ! -x "$bin" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" --target zelmora-convert
fi
for tool in tr iconv od /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (bash scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmora-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/in.bin"
bytes=$((size_mib * 1024 * 1024))
head -c "$bytes" /dev/urandom >"$in"

# The tr sets come from the converter itself: all 256 bytes through NAFITHA,
# every byte that changes written as an octal escape.
for i in $(seq 0 255); do printf "\\$(printf '%03o' "$i")"; done >"$work/all.bin"
"$bin" -f NAFITHA -o "$work/mapped.bin" "$work/all.bin"
read -r -a from <<<"$(od -An -v -tu1 "$work/all.bin" | tr '\n' ' ')"
read -r -a to <<<"$(od -An -v -tu1 "$work/mapped.bin" | tr '\n' ' ')"
set1="" set2="" changed=0
for i in $(seq 0 255); do
  if [ "${from[$i]}" != "${to[$i]}" ]; then
    set1+=$(printf '\\%03o' "${from[$i]}")
    set2+=$(printf '\\%03o' "${to[$i]}")
    changed=$((changed + 1))
  fi
done

# Best of three, in seconds with millisecond precision.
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

run_zelmora() { "$bin" -f NAFITHA "$in" >"$1"; }
# -o replaces the file of the last run: flushed to disk before it takes its place.
run_zelmora_o() { "$bin" -f NAFITHA -o "$1" "$in"; }
run_zelmora_utf8() { "$bin" -f NAFITHA -t utf-8 "$in" >"$1"; }
run_tr() { tr "$set1" "$set2" <"$in" >"$1"; }
run_iconv() { iconv -c -f CP864 -t CP1256 <"$in" >"$1" || true; }

cat "$in" >/dev/null   # warm the page cache

mbps() { awk -v b="$bytes" -v ms="$1" 'BEGIN { if (ms < 1) ms = 1; printf "%.0f", b / (ms / 1000) / 1e6 }'; }

echo "Input: $size_mib MiB of random bytes; NAFITHA map changes $changed of 256 byte values"
echo
for dest in file null; do
  if [ "$dest" = file ]; then out="$work/out.bin"; label="to a file"; else out=/dev/null; label="to /dev/null"; fi
  z=$(best_time run_zelmora "$out")
  zo=$(best_time run_zelmora_o "$out")
  zu=$(best_time run_zelmora_utf8 "$out")
  t=$(best_time run_tr "$out")
  i=$(best_time run_iconv "$out")
  printf '%-34s %8s %10s %14s\n' "Output $label" "seconds" "MB/s" "vs zelmora"
  printf '%-34s %8.3f %10s %14s\n' "zelmora-convert -f NAFITHA" "$(awk -v m="$z" 'BEGIN{print m/1000}')" "$(mbps "$z")" "1.00x"
  printf '%-34s %8.3f %10s %14s\n' "zelmora-convert -f NAFITHA -o OUT" "$(awk -v m="$zo" 'BEGIN{print m/1000}')" "$(mbps "$zo")" \
    "$(awk -v a="$zo" -v b="$z" 'BEGIN{printf "%.2fx slower", a/b}')"
  printf '%-34s %8.3f %10s %14s\n' "zelmora-convert -f NAFITHA -t utf-8" "$(awk -v m="$zu" 'BEGIN{print m/1000}')" "$(mbps "$zu")" \
    "$(awk -v a="$zu" -v b="$z" 'BEGIN{printf "%.2fx slower", a/b}')"
  printf '%-34s %8.3f %10s %14s\n' "tr (same map)" "$(awk -v m="$t" 'BEGIN{print m/1000}')" "$(mbps "$t")" \
    "$(awk -v a="$t" -v b="$z" 'BEGIN{printf "%.2fx slower", a/b}')"
  printf '%-34s %8.3f %10s %14s\n' "iconv -c -f CP864 -t CP1256" "$(awk -v m="$i" 'BEGIN{print m/1000}')" "$(mbps "$i")" \
    "$(awk -v a="$i" -v b="$z" 'BEGIN{printf "%.2fx slower", a/b}')"
  echo
done

# The same map gives the same bytes.
run_zelmora "$work/z.bin"
run_tr "$work/t.bin"
if cmp -s "$work/z.bin" "$work/t.bin"; then
  echo "zelmora-convert and tr wrote identical bytes."
else
  echo "MISMATCH: zelmora-convert and tr disagree"; exit 1
fi
echo "(iconv's CP864 is a different map and -c drops the bytes it cannot convert: a reference only.)"
echo

# Pairs run in turn, seven times, and the median of each side counts: the
# converter against a plain copy of the same file (dd bs=1M) to a new file on
# the same disk, and UTF-8 to Windows-1256 against iconv.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ms_of() { local s e; s=$(date +%s%N); "$@"; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
printf '%s' "" >"$work/pairs_copy"; printf '%s' "" >"$work/pairs_utf8"
python3 - "$work/text.utf8" "$bytes" <<'PY'
import random, sys
random.seed(7)
letters = [chr(c) for c in range(0x621, 0x64B) if len(chr(c).encode("cp1256", "ignore")) == 1]
words = ["".join(random.choice(letters) for _ in range(random.randint(2, 7))) for _ in range(3000)]
with open(sys.argv[1], "w", encoding="utf-8") as out:
    n = 0
    while n < int(sys.argv[2]):
        line = " ".join(random.choice(words) for _ in range(12)) + " 123, abc.\n"
        out.write(line)
        n += len(line.encode())
PY
cat "$work/text.utf8" >/dev/null
# The two of a pair run in turn, the first of them alternating, so that
# neither always pays for what the other left behind (blocks still being
# written back, or trimmed on a file system mounted with discard).
for n in 1 2 3 4 5 6 7; do
  rm -f "$work/dd.bin" "$work/z.bin"
  if [ $((n % 2)) -eq 1 ]; then
    d=$(ms_of dd if="$in" of="$work/dd.bin" bs=1M status=none)
    z=$(ms_of "$bin" -f NAFITHA -o "$work/z.bin" "$in")
  else
    z=$(ms_of "$bin" -f NAFITHA -o "$work/z.bin" "$in")
    d=$(ms_of dd if="$in" of="$work/dd.bin" bs=1M status=none)
  fi
  echo "$d $z" >>"$work/pairs_copy"
  rm -f "$work/dd.bin" "$work/z.bin"
  if [ $((n % 2)) -eq 1 ]; then
    i=$(ms_of iconv -f UTF-8 -t CP1256 -o "$work/dd.bin" "$work/text.utf8")
    u=$(ms_of "$bin" -f UTF-8 -o "$work/z.bin" "$work/text.utf8")
  else
    u=$(ms_of "$bin" -f UTF-8 -o "$work/z.bin" "$work/text.utf8")
    i=$(ms_of iconv -f UTF-8 -t CP1256 -o "$work/dd.bin" "$work/text.utf8")
  fi
  echo "$i $u" >>"$work/pairs_utf8"
done
rm -f "$work/dd.bin" "$work/z.bin"
fastest() { sort -n | head -1; }
dd_ms=$(cut -d' ' -f1 "$work/pairs_copy" | median); zc_ms=$(cut -d' ' -f2 "$work/pairs_copy" | median)
ic_ms=$(cut -d' ' -f1 "$work/pairs_utf8" | median); zu_ms=$(cut -d' ' -f2 "$work/pairs_utf8" | median)
dd_min=$(cut -d' ' -f1 "$work/pairs_copy" | fastest); zc_min=$(cut -d' ' -f2 "$work/pairs_copy" | fastest)
ic_min=$(cut -d' ' -f1 "$work/pairs_utf8" | fastest); zu_min=$(cut -d' ' -f2 "$work/pairs_utf8" | fastest)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2fx", a/(b<1?1:b)}'; }
# The fastest run beside the median: on some systems a run now and then takes
# several times its usual time (seen with both tools on a virtual machine whose
# disk is mounted with discard), and a median of seven can land on those.
echo "Pairs in turn, seven times, each to a new file (median, fastest):"
printf '  %-44s %6s ms %6s ms\n' "dd bs=1M (a plain copy)" "$dd_ms" "$dd_min" "zelmora-convert -f NAFITHA -o" "$zc_ms" "$zc_min"
printf '  %-44s %9s %9s\n' "ratio to the copy" "$(ratio "$zc_ms" "$dd_ms")" "$(ratio "$zc_min" "$dd_min")"
printf '  %-44s %6s ms %6s ms\n' "iconv -f UTF-8 -t CP1256" "$ic_ms" "$ic_min" "zelmora-convert -f UTF-8 -o" "$zu_ms" "$zu_min"
printf '  %-44s %9s %9s\n' "ratio to iconv" "$(ratio "$zu_ms" "$ic_ms")" "$(ratio "$zu_min" "$ic_min")"
echo

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'; }
echo "Peak memory (maximum resident set size) of zelmora-convert on $size_mib MiB:"
echo "  -f NAFITHA -o FILE:      $(peak "$bin" -f NAFITHA -o "$work/out.bin" "$in") KiB"
echo "  -f NAFITHA -t utf-8:     $(peak "$bin" -f NAFITHA -t utf-8 "$in") KiB"
echo "  -f NAFITHA < pipe:       $(cat "$in" | peak "$bin" -f NAFITHA) KiB"
