#!/usr/bin/env python3
"""Writes the browser tests' files: one Arabic text in every page the page
reads, an empty file, a binary one, and a large one.

    make_fixtures.py CLI OUTDIR [BIG_MIB]

The legacy pages are written through the inverse of the command line's own
byte map (each byte 0-255 converted once); the standard pages through
Python's codecs."""
import os
import subprocess
import sys
import tempfile

# A few sentences written for these tests.
TEXT = (
    "بسم الله، أما بعد: فقد وصلني كتابك الأخير وقرأته مع أسرتي في المساء.\n"
    "سنزوركم في الشهر القادم إن شاء الله، ونحمل معنا الصور والكتب التي طلبتها.\n"
    "كانت الرحلة إلى المدينة القديمة جميلة، وزرنا المكتبة العامة والحديقة الكبيرة قرب الجامعة.\n"
    "وفي الختام نرجو أن تكونوا بخير وعافية، والسلام عليكم ورحمة الله وبركاته.\n"
    "Report 2024: 15 pages, (draft) - see notes.\n"
)

LEGACY = ["NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD"]
STANDARD = {"WINDOWS": "cp1256", "UTF-8": "utf-8", "CP720": "cp720",
            "ISO-8859-6": "iso8859_6", "MACARABIC": "mac_arabic"}


def inverse_map(cli, page):
    """For each Windows-1256 byte, a byte of Page that converts to it."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(bytes(range(256)))
        name = f.name
    try:
        out = converted(cli, page, name)
    finally:
        os.unlink(name)
    assert len(out) == 256, page
    inverse = {}
    for source, target in enumerate(out):
        if target not in inverse or source == target:
            inverse[target] = source
    return inverse


def converted(cli, page, name):
    """The command line's output; exit status 1 only says that some bytes
    could not be converted (they are written as "?")."""
    run = subprocess.run([cli, "-f", page, name], capture_output=True)
    if run.returncode not in (0, 1) or (run.returncode == 1 and b"could not be converted" not in run.stderr):
        raise RuntimeError(f"{cli} -f {page} {name}: {run.stderr.decode(errors='replace')}")
    return run.stdout


def inverse_by_byte(cli, page):
    """The same for a page whose bytes may convert to several: each byte on
    its own, keeping those that give exactly one Windows-1256 byte."""
    inverse = {}
    with tempfile.TemporaryDirectory() as folder:
        name = os.path.join(folder, "byte")
        for source in range(256):
            with open(name, "wb") as f:
                f.write(bytes([source]))
            out = converted(cli, page, name)
            if len(out) == 1 and out != b"?" and out[0] not in inverse:
                inverse[out[0]] = source
    return inverse


def written_in(cli, page, by_byte=False):
    cp1256 = TEXT.encode("cp1256")
    inverse = inverse_by_byte(cli, page) if by_byte else inverse_map(cli, page)
    return bytes(inverse[b] for b in cp1256 if b in inverse)


def encoded(codec):
    return TEXT.encode(codec, errors="ignore").replace(b"\r", b"")


def main():
    cli, outdir = sys.argv[1], sys.argv[2]
    big_mib = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    os.makedirs(outdir, exist_ok=True)
    files = {}
    for page in LEGACY:
        files[f"{page.lower()}.txt"] = written_in(cli, page)
    # IBM864 holds Arabic letters as presentation forms only.
    files["ibm864.txt"] = written_in(cli, "IBM864", by_byte=True)
    for page, codec in STANDARD.items():
        files[f"{page.lower()}.txt"] = encoded(codec)
    files["utf-16.txt"] = b"\xff\xfe" + TEXT.encode("utf-16-le")
    files["empty.txt"] = b""
    files["binary.bin"] = bytes(range(256)) * 64
    for name, data in files.items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(data)
    if big_mib:
        block = files["nafitha.txt"]
        target = big_mib * 1024 * 1024
        with open(os.path.join(outdir, f"big-{big_mib}mib.txt"), "wb") as f:
            written = 0
            chunk = block * (4 * 1024 * 1024 // len(block))
            while written < target:
                piece = chunk[: target - written]
                f.write(piece)
                written += len(piece)


if __name__ == "__main__":
    main()
