#!/usr/bin/env python3
"""Writes a small dBASE III table with a memo file, its text in NAFITHA:
DIR/books.dbf, DIR/books.dbt, and DIR/title.bin (the first record's TITLE
field, trimmed) to compare converted text with.

usage: make_table.py DIR"""

import os
import struct
import sys

# NAFITHA bytes: "كتاب 1" and a few more letters of the page.
TITLES = [b"\xF4\xE0\xAB\xAC 1", b"\xAC\xE0\xF4 \xB0\xB4\xB8"]
CITIES = [b"\xC0\xC4\xC8", b"\xA2\xA4"]
NOTES = [b"\xF4\xE0\xAB\xAC \xC0\xC4", b""]


def main(folder):
    fields = [(b"TITLE", b"C", 20), (b"CITY", b"C", 12), (b"NOTE", b"M", 10), (b"COPIES", b"N", 3)]
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(length for _, _, length in fields)
    header = struct.pack("<B3BIHH", 0x83, 126, 1, 1, len(TITLES), header_length, record_length) + bytes(20)
    for name, kind, length in fields:
        header += name.ljust(11, b"\0") + kind + bytes(4) + bytes([length, 0]) + bytes(14)
    header += b"\x0d"

    memo = bytearray(512)
    records = b""
    for i, (title, city, note) in enumerate(zip(TITLES, CITIES, NOTES)):
        pointer = b""
        if note:
            block = len(memo) // 512
            text = note + b"\x1a\x1a"
            memo += text + bytes(-len(text) % 512)
            pointer = str(block).encode()
        records += b" " + title.ljust(20) + city.ljust(12) + pointer.rjust(10) + str(i + 1).encode().rjust(3)
    struct.pack_into("<I", memo, 0, len(memo) // 512)

    with open(os.path.join(folder, "books.dbf"), "wb") as f:
        f.write(header + records + b"\x1a")
    with open(os.path.join(folder, "books.dbt"), "wb") as f:
        f.write(memo)
    with open(os.path.join(folder, "title.bin"), "wb") as f:
        f.write(TITLES[0])


if __name__ == "__main__":
    main(sys.argv[1])
