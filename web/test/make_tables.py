#!/usr/bin/env python3
"""Writes the browser tests' dBASE tables: one with a memo file, written in
NAFITHA, and one without memo fields in SAKHR whose field name is Arabic.

    make_tables.py CLI OUTDIR"""
import os
import struct
import sys

from make_fixtures import inverse_map

NAMES = ["أحمد بن سالم", "فاطمة الزهراء", "يوسف عبد الله"]
CITIES = ["القاهرة", "دمشق", "الرباط"]
NOTES = ["وصلت الرسالة الأولى في موعدها، وسنكتب قريبًا.", "", "زرنا المكتبة العامة والحديقة الكبيرة قرب الجامعة."]


def encoder(cli, page):
    inverse = inverse_map(cli, page)
    return lambda text: bytes(inverse[b] for b in text.encode("cp1256") if b in inverse)


def table(version, fields, records):
    """Fields: (name bytes, type, length); records: (deleted, [value bytes])."""
    record_length = 1 + sum(length for _, _, length in fields)
    header_length = 32 + 32 * len(fields) + 1
    head = struct.pack("<B3BIHH20x", version, 124, 6, 15, len(records), header_length, record_length)
    head = head[:29] + b"\x57" + head[30:]
    for name, kind, length in fields:
        head += name.ljust(11, b"\0") + kind.encode() + b"\0" * 4 + bytes([length, 0]) + b"\0" * 14
    head += b"\x0d"
    body = b""
    for deleted, values in records:
        body += b"*" if deleted else b" "
        for (_, kind, length), value in zip(fields, values):
            body += value.rjust(length) if kind in "NM" else value.ljust(length, b" ")
    return head + body + b"\x1a"


def main():
    cli, outdir = sys.argv[1], sys.argv[2]
    os.makedirs(outdir, exist_ok=True)
    nafitha = encoder(cli, "NAFITHA")
    # dBASE III: memo blocks of 512 bytes after a 512-byte header, each
    # text ended by two 0x1A.
    memo = b""
    pointers = []
    for note in NOTES:
        if not note:
            pointers.append(b"")
            continue
        pointers.append(str(1 + len(memo) // 512).encode())
        text = nafitha(note) + b"\x1a\x1a"
        memo += text + b"\0" * (-len(text) % 512)
    memo = struct.pack("<I", 1 + len(memo) // 512) + b"\0" * 508 + memo
    fields = [(b"NAME", "C", 30), (b"CITY", "C", 20), (b"AGE", "N", 3), (b"NOTE", "M", 10)]
    records = [(i == 1, [nafitha(NAMES[i]), nafitha(CITIES[i]), str(30 + i).encode(), pointers[i]]) for i in range(3)]
    with open(os.path.join(outdir, "letters.dbf"), "wb") as f:
        f.write(table(0x83, fields, records))
    with open(os.path.join(outdir, "letters.dbt"), "wb") as f:
        f.write(memo)

    sakhr = encoder(cli, "SAKHR")
    fields = [(sakhr("الاسم"), "C", 40), (b"COUNT", "N", 5)]
    records = [(False, [sakhr(NAMES[i] + "، " + CITIES[i]), str(i).encode()]) for i in range(3)]
    with open(os.path.join(outdir, "plain.dbf"), "wb") as f:
        f.write(table(0x03, fields, records))


if __name__ == "__main__":
    main()
