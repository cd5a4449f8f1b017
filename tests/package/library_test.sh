#!/usr/bin/env bash
# The library's packages installed on this machine, used as their callers
# use them, each against zelmora-convert's bytes on the same input:
#   libzelmora1 + libzelmora-dev   a C program built with pkg-config
#   libzelmora1 (iconv module)      iconv -l, iconv -f NAFITHA -t UTF-8, ...
#   python3-zelmora                 python3 -m unittest (codecs, pandas, detect, tables)
# and, with the command line alone, converted tables into SQLite and a
# PostgreSQL server, and an archive converted with GNU parallel.
# Installs with apt (dependencies from the archive), removes the packages
# again at the end unless they were installed before. Needs root.
#
# usage: library_test.sh DEB_DIR ZELMORA_CONVERT
set -uo pipefail

debs=$(cd "${1:?usage: library_test.sh DEB_DIR ZELMORA_CONVERT}" && pwd)
cli=${2:?usage: library_test.sh DEB_DIR ZELMORA_CONVERT}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...: the command succeeds
    local what=$1; shift
    "$@" >"$scratch/out" 2>&1 || { fail "$what"; sed 's/^/    /' "$scratch/out" >&2; }
}

if [ "$(id -u)" -ne 0 ]; then
    # Installing needs root: through sudo when it asks no password.
    sudo -n true 2>/dev/null && exec sudo -n bash "$0" "$@"
    echo "FAIL: library_test.sh installs packages and needs root (or sudo without a password)" >&2
    exit 1
fi
scratch=$(mktemp -d)

# --- install ------------------------------------------------------------------
packages=(libzelmora1 libzelmora-dev python3-zelmora)
files=()
for package in "${packages[@]}"; do
    file=$(ls "$debs/${package}"_*.deb 2>/dev/null)
    [ -f "$file" ] || { echo "FAIL: no $package .deb in $debs" >&2; exit 1; }
    files+=("$file")
done
# One install at a time on this machine; what was installed before stays.
exec 9>/var/lock/zelmora-library-test.lock
flock 9
installed_before=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && installed_before+=("$package")
done
cleanup() {
    if [ ${#installed_before[@]} -eq 0 ]; then
        apt-get -o DPkg::Lock::Timeout=300 purge -y -qq "${packages[@]}" >/dev/null 2>&1
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${files[@]}" >"$scratch/apt.log" 2>&1 ||
    { cat "$scratch/apt.log" >&2; echo "FAIL: apt-get install of ${packages[*]}" >&2; exit 1; }

# Input for every page: all 256 bytes, Arabic text as UTF-8, and it again as UTF-16.
python3 - "$scratch" <<'EOF'
import sys
folder = sys.argv[1]
text = "كتاب الأدب العربي، ١٢٣ — ﻻ ﷺ\r\n" * 40
with open(f"{folder}/bytes.bin", "wb") as f:
    f.write(bytes(range(256)) * 8 + b"\xe0\x80" + bytes(range(255, -1, -1)))
with open(f"{folder}/utf8.txt", "wb") as f:
    f.write(text.encode() + b"\xff tail")
with open(f"{folder}/utf16.txt", "wb") as f:
    f.write(text.encode("utf-16"))
EOF
vendor_pages=(NAFITHA SAKHR ADOS IBM APTEC ASMO406 AWORD)

# --- the C interface --------------------------------------------------------------
capi=$scratch/capi_check
if cc -Wall -Wextra -Werror -o "$capi" "$here/capi_check.c" $(pkg-config --cflags --libs zelmora) 2>"$scratch/cc.log"; then
    ldd "$capi" | grep -Eq 'libzelmora\.so\.1 => (/usr)?/lib/[^ ]*/libzelmora\.so\.1' || fail "the C program uses the installed libzelmora.so.1: $(ldd "$capi")"
    check "the C interface's error values" "$capi" errors
    [ "$("$capi" version)" = "$(pkg-config --modversion zelmora)" ] || fail "zelmora_version() is pkg-config's version"
    exported=$(nm -D --defined-only /usr/lib/*/libzelmora.so.1 | awk '{print $3}' | grep -v -e '^zelmora_' -e '^ZELMORA_1$')
    [ -z "$exported" ] || fail "libzelmora exports only zelmora_*: also $(echo "$exported" | head -5 | tr '\n' ' ')"

    # Conversion, fed in chunks of 7 bytes, byte for byte what the command line writes.
    for page in "${vendor_pages[@]}" WINDOWS IBM864 CP720 ISO-8859-6 MACARABIC UTF-8 UTF-16; do
        for input in bytes.bin utf8.txt utf16.txt; do
            for to in cp1256 utf-8; do
                "$capi" convert "$page" "$to" "$scratch/$input" 7 >"$scratch/capi.out" 2>"$scratch/capi.err" ||
                    { fail "capi_check convert $page $to $input"; cat "$scratch/capi.err" >&2; continue; }
                "$cli" -f "$page" -t "$to" --raw "$scratch/$input" >"$scratch/cli.out" 2>"$scratch/cli.err"
                cmp -s "$scratch/capi.out" "$scratch/cli.out" || fail "libzelmora and zelmora-convert differ: $page to $to, $input"
                # The count and first offset of lost characters, as the command line reports them.
                read -r _ lost _ first <"$scratch/capi.err"
                said=": $lost characters could not be converted, the first at byte $first "
                [ "$lost" -eq 1 ] && said=": 1 character could not be converted, at byte $first "
                if [ "$lost" -gt 0 ]; then
                    grep -qF "$said" "$scratch/cli.err" ||
                        fail "lost $lost first at $first ($page to $to, $input); zelmora-convert said: $(cat "$scratch/cli.err")"
                elif [ -s "$scratch/cli.err" ]; then
                    fail "libzelmora lost nothing ($page to $to, $input); zelmora-convert said: $(cat "$scratch/cli.err")"
                fi
            done
        done
    done

    # Detection: the page and confidence of --detect.
    printf '\xF4\xE0\xAB\xAC 1\r\n' >"$scratch/nafitha.txt"
    for input in nafitha.txt utf8.txt utf16.txt bytes.bin; do
        expected=$("$cli" --detect "$scratch/$input" | cut -f1,2)
        [ "$("$capi" detect "$scratch/$input")" = "$expected	logical" ] ||
            fail "zelmora_detect of $input: $("$capi" detect "$scratch/$input"), zelmora-convert: $expected"
    done

    # A table with its memo file, as zelmora-convert -d writes it.
    mkdir -p "$scratch/table" "$scratch/cli-copy" "$scratch/capi-copy"
    python3 "$here/make_table.py" "$scratch/table"
    "$cli" -f NAFITHA -d "$scratch/cli-copy" "$scratch/table/books.dbf" || fail "zelmora-convert -d of a table"
    result=$("$capi" copy "$scratch/table/books.dbf" "$scratch/capi-copy/books.dbf" NAFITHA)
    [ "$result" = "status 0 table 1 records 2 memos 1 memo_copy $scratch/capi-copy/books.dbt failed_file  errno 0" ] ||
        fail "zelmora_convert_file of a table: $result"
    for file in books.dbf books.dbt; do
        cmp -s "$scratch/cli-copy/$file" "$scratch/capi-copy/$file" || fail "libzelmora's $file is zelmora-convert's"
    done
    result=$("$capi" copy "$scratch/table/books.dbf" "$scratch/capi-copy/u.dbf" UTF-8)
    [[ $result == "status 7 table 1 "* ]] || fail "a table from UTF-8 needs a single-byte page: $result"
else
    fail "cc capi_check.c \$(pkg-config --cflags --libs zelmora)"
    cat "$scratch/cc.log" >&2
fi

# --- iconv --------------------------------------------------------------------------
iconv -l >"$scratch/iconv-l"
for page in "${vendor_pages[@]}"; do
    grep -Eq "(^|[ ,])$page//" "$scratch/iconv-l" || fail "iconv -l lists $page"
done
# More than the iconv program's output buffer, so conversions resume mid-input.
for _ in $(seq 64); do cat "$scratch/bytes.bin"; done >"$scratch/large.bin"
for page in "${vendor_pages[@]}"; do
    "$cli" -f "$page" -t utf-8 "$scratch/large.bin" >"$scratch/cli.utf8"
    "$cli" -f "$page" "$scratch/large.bin" >"$scratch/cli.1256"
    iconv -f "$page" -t UTF-8 "$scratch/large.bin" >"$scratch/iconv.out" 2>&1 &&
        cmp -s "$scratch/iconv.out" "$scratch/cli.utf8" || fail "iconv -f $page -t UTF-8 is zelmora-convert's"
    iconv -f "${page,,}" -t WINDOWS-1256 "$scratch/large.bin" >"$scratch/iconv.out" 2>&1 &&
        cmp -s "$scratch/iconv.out" "$scratch/cli.1256" || fail "iconv -f ${page,,} -t WINDOWS-1256 is zelmora-convert's"
    # Through glibc's own steps after the module's: a built-in one, and a loaded module.
    iconv -f UTF-8 -t UTF-16LE "$scratch/cli.utf8" >"$scratch/expected"
    iconv -f "$page" -t UTF-16LE "$scratch/large.bin" >"$scratch/iconv.out" 2>&1 &&
        cmp -s "$scratch/iconv.out" "$scratch/expected" || fail "iconv -f $page -t UTF-16LE"
    iconv -c -f UTF-8 -t ISO-8859-6 "$scratch/cli.utf8" >"$scratch/expected" 2>/dev/null
    iconv -c -f "$page" -t ISO-8859-6 "$scratch/large.bin" >"$scratch/iconv.out" 2>/dev/null
    cmp -s "$scratch/iconv.out" "$scratch/expected" || fail "iconv -c -f $page -t ISO-8859-6"
done
# Decoding only: a letter has several bytes in every page (its shaped forms).
if echo "كتاب" | iconv -f UTF-8 -t NAFITHA >/dev/null 2>"$scratch/iconv.err"; then
    fail "iconv -t NAFITHA refuses: encoding has no single answer"
fi

# --- Python ---------------------------------------------------------------------------
(cd "$scratch" && ZELMORA_CONVERT=$cli /usr/bin/python3 -m unittest discover -s "$source_dir/python/tests" \
    >"$scratch/python.log" 2>&1) || { fail "python3 -m unittest (python/tests)"; cat "$scratch/python.log" >&2; }

# --- tables into databases, an archive with GNU parallel -----------------------------
check "converted tables into SQLite and PostgreSQL" bash "$here/database_test.sh" "$cli"
check "an archive converted with GNU parallel" bash "$here/archive_test.sh" "$cli" "$source_dir/scripts/convert-archive.sh"

# --- removed ----------------------------------------------------------------------------
if [ ${#installed_before[@]} -eq 0 ]; then
    apt-get -o DPkg::Lock::Timeout=300 purge -y -qq "${packages[@]}" >"$scratch/apt.log" 2>&1 ||
        { fail "apt-get purge ${packages[*]}"; cat "$scratch/apt.log" >&2; }
    iconv -l >"$scratch/iconv-l"
    ! grep -Eq '(^|[ ,])NAFITHA//' "$scratch/iconv-l" || fail "iconv -l forgets NAFITHA once libzelmora1 is removed"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "library test: the C library, iconv, Python, SQLite, PostgreSQL and parallel work from the packages"
