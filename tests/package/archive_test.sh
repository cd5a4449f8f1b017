#!/usr/bin/env bash
# scripts/convert-archive.sh over a small archive with GNU parallel on this
# machine (-j 2): every copy is zelmora-convert's, the folders mirrored, a
# table's memo file along with it; a run that failed on one file, run again,
# converts only that file. (--sshlogin, across machines, is not reached.)
#
# usage: archive_test.sh ZELMORA_CONVERT CONVERT_ARCHIVE_SH
set -uo pipefail

cli=$(cd "$(dirname "${1:?usage: archive_test.sh ZELMORA_CONVERT CONVERT_ARCHIVE_SH}")" && pwd)/$(basename "$1")
script=$(cd "$(dirname "${2:?usage: archive_test.sh ZELMORA_CONVERT CONVERT_ARCHIVE_SH}")" && pwd)/$(basename "$2")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# zelmora-convert on PATH, as on every machine of a run.
mkdir -p "$scratch/bin" && ln -s "$cli" "$scratch/bin/zelmora-convert"
export PATH=$scratch/bin:$PATH

archive=$scratch/archive
mkdir -p "$archive/letters/1990" "$archive/tables"
printf '\xF4\xE0\xAB\xAC 1\r\n' >"$archive/letters/1990/first letter.txt"
printf '\xAC\xE0\xF4 2\r\n' >"$archive/letters/second.txt"
printf 'plain\n' >"$archive/-dash.txt"
python3 "$here/make_table.py" "$archive/tables"
rm "$archive/tables/title.bin"
cd "$archive" || exit 1
find . -type f | sort >"$scratch/list"
echo ./letters/late.txt >>"$scratch/list"   # not there yet: this file fails

out=$scratch/out
bash "$script" -f NAFITHA -j 2 "$scratch/list" "$out" 2>"$scratch/run1.err"
status=$?
[ $status -eq 1 ] || fail "one file failed: exit status 1, not $status"
grep -q 'late.txt' "$scratch/run1.err" || fail "the failing file is named: $(cat "$scratch/run1.err")"
for file in "letters/1990/first letter.txt" letters/second.txt -dash.txt; do
    "$cli" -f NAFITHA "$archive/$file" | cmp -s - "$out/$file" || fail "$file is converted as zelmora-convert converts it"
done
mkdir "$scratch/table-copy" && "$cli" -f NAFITHA -d "$scratch/table-copy" "$archive/tables/books.dbf"
for file in books.dbf books.dbt; do
    cmp -s "$scratch/table-copy/$file" "$out/tables/$file" || fail "tables/$file is the table's copy with its memo"
done
[ "$(wc -l <"$out/.zelmora-joblog")" -eq 7 ] || fail "the job log holds a header and six files: $(cat "$out/.zelmora-joblog")"

# Run again once the missing file is there: only it is converted.
printf '\xF4\xE0\xAB\xAC\r\n' >"$archive/letters/late.txt"
before=$(stat -c %i "$out/letters/second.txt")
bash "$script" -f NAFITHA -j 2 "$scratch/list" "$out" || fail "the second run converts the rest"
"$cli" -f NAFITHA "$archive/letters/late.txt" | cmp -s - "$out/letters/late.txt" || fail "late.txt converted on the second run"
[ "$(stat -c %i "$out/letters/second.txt")" = "$before" ] || fail "a file done in the first run is not converted again"
[ "$(wc -l <"$out/.zelmora-joblog")" -eq 8 ] || fail "the second run logs one more job: $(cat "$out/.zelmora-joblog")"

bash "$script" "$scratch/no-such-list" "$out" 2>"$scratch/err" && fail "a missing list is refused"
grep -q 'no-such-list: cannot read the list' "$scratch/err" || fail "the missing list is named: $(cat "$scratch/err")"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "archive test: convert-archive.sh converts with parallel and resumes from its job log"
