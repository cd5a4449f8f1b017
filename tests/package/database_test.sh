#!/usr/bin/env bash
# A table converted by zelmora-convert -d goes into SQLite and into a real
# PostgreSQL server with GDAL's ogr2ogr, the README's commands; a SELECT of
# its Arabic field gives the text zelmora-convert makes of the field's bytes.
# The server is Debian's, started here on a socket in a scratch folder as the
# unprivileged user nobody, and stopped at the end.
#
# usage: database_test.sh ZELMORA_CONVERT
set -uo pipefail

cli=${1:?usage: database_test.sh ZELMORA_CONVERT}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
pg_data=$scratch/pg/data
stop_server() { [ -f "$pg_data/postmaster.pid" ] && as_nobody "$pg_bin/pg_ctl" -D "$pg_data" -m immediate stop >/dev/null 2>&1; }
trap 'stop_server; rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

as_nobody() { (cd / && runuser -u nobody -- "$@"); }

python3 "$here/make_table.py" "$scratch"
mkdir "$scratch/converted"
"$cli" -f NAFITHA -d "$scratch/converted" "$scratch/books.dbf" || fail "zelmora-convert -d of the table"
table=$scratch/converted/books.dbf
# The converted table names its page in the language-driver byte: 0x7E, Windows-1256.
[ "$(od -An -tx1 -j29 -N1 "$table" | tr -d ' ')" = 7e ] || fail "the copy's language-driver byte is 0x7E"
expected=$("$cli" -f NAFITHA -t utf-8 "$scratch/title.bin")
[[ $expected == *كتاب* ]] || fail "the field's text is Arabic: $expected"

# GDAL 3.6 reads no page from language driver 0x7E, so the page is named.
sqlite=$scratch/books.sqlite
if ogr2ogr -oo ENCODING=CP1256 -f SQLite "$sqlite" "$table" 2>"$scratch/ogr.err"; then
    actual=$(sqlite3 "$sqlite" "SELECT title FROM books WHERE copies = 1")
    [ "$actual" = "$expected" ] || fail "SQLite: '$actual', expected '$expected'"
else
    fail "ogr2ogr into SQLite: $(cat "$scratch/ogr.err")"
fi

[ -x "$pg_bin/initdb" ] || { echo "FAIL: no PostgreSQL server in /usr/lib/postgresql" >&2; exit 1; }
mkdir -p "$scratch/pg"
chown nobody "$scratch/pg"
chmod 755 "$scratch"
socket=$scratch/pg
if as_nobody "$pg_bin/initdb" -D "$pg_data" -U nobody --auth=trust -E UTF8 --locale=C.UTF-8 >"$scratch/initdb.log" 2>&1 &&
    as_nobody "$pg_bin/pg_ctl" -D "$pg_data" -w -l "$scratch/pg/server.log" \
        -o "-c listen_addresses='' -k $socket" start >"$scratch/pg_ctl.log" 2>&1; then
    as_nobody "$pg_bin/createdb" -h "$socket" -U nobody archive
    if ogr2ogr -oo ENCODING=CP1256 -f PostgreSQL "PG:host=$socket user=nobody dbname=archive" "$table" \
        2>"$scratch/ogr.err"; then
        actual=$(psql -h "$socket" -U nobody -d archive -At -c "SELECT title FROM books WHERE copies = 1")
        [ "$actual" = "$expected" ] || fail "PostgreSQL: '$actual', expected '$expected'"
    else
        fail "ogr2ogr into PostgreSQL: $(cat "$scratch/ogr.err")"
    fi
else
    fail "PostgreSQL server started as nobody"
    cat "$scratch/initdb.log" "$scratch/pg_ctl.log" "$scratch/pg/server.log" >&2 2>/dev/null
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "database test: the converted table's Arabic arrives intact in SQLite and PostgreSQL"
