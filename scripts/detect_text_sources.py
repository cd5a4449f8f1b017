#!/usr/bin/env python3
"""Text for training and measuring code page detection, from Debian packages
fetched with `apt-get download` and unpacked into a temporary folder (never
installed). Shared by scripts/train_detect_model.py and scripts/eval_detect.py.

  - mythes-ar:       the Arabic thesaurus of LibreOffice, its words fully
                     vocalised. Its entries are split in two by their index:
                     the even ones train the model where marks stand, the odd
                     ones are the evaluation's vocalised text.
  - debian-handbook: the Arabic (ar-MA) translation of the Debian
                     Administrator's Handbook, the evaluation's documentation
                     text (never trained on).
  - texlive-lang-arabic: the Quran as the LaTeX package quran holds it
                     (qurantext-simple.def, vocalised), the evaluation's
                     classical text (never trained on).

The evaluation's text is split once more, by a hash, into a tuning part and a
test part (`part_of`): constants are chosen on the tuning part, and the
figures are those of the test part. The unit of the split is a handbook
chapter (an HTML page), a gettext catalogue, a thesaurus entry and a sura, so
that no chapter, package, entry or sura has text on both sides.
"""
import glob
import hashlib
import html
import os
import re
import subprocess
import tempfile


def _unpacked(package, folder):
    subprocess.run(["apt-get", "download", package], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tree = os.path.join(folder, package)
    for deb in glob.glob(os.path.join(folder, package + "_*.deb")):
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
    return tree


PARTS = ("tune", "test")


def part_of(key):
    """The evaluation part ("tune" or "test") that the unit named key falls in."""
    return PARTS[hashlib.sha1(key.encode("utf-8")).digest()[0] & 1]


def thesaurus_entries():
    """The entries of mythes-ar: each a headword and its synonyms, as one line
    of text, the synonyms separated by Arabic commas ("تَهَدَّكَ، تَهَدَّدَ ...")."""
    with tempfile.TemporaryDirectory() as folder:
        tree = _unpacked("mythes-ar", folder)
        path = glob.glob(os.path.join(tree, "usr/share/mythes/th_ar*.dat"))[0]
        lines = open(path, encoding="utf-8", errors="replace").read().splitlines()[1:]
    entries, entry = [], []
    for line in lines:
        if not line.startswith("(") and entry:
            entries.append(" ".join(entry))
            entry = []
        # A line of synonyms: its part of speech, then words between bars.
        entry.append(line.split("|", 1)[0] if not line.startswith("(") else "، ".join(line.split("|")[1:]))
    if entry:
        entries.append(" ".join(entry))
    return entries


def thesaurus_text(part, evaluation_part=None):
    """Lines of about 200 characters of the thesaurus's even (part 0, for
    training) or odd (part 1, held out) entries; of the odd ones, only those
    of evaluation_part ("tune" or "test") when given."""
    lines, line = [], ""
    for i, entry in enumerate(thesaurus_entries()):
        if i % 2 != part:
            continue
        if evaluation_part and part_of(entry) != evaluation_part:
            continue
        line = f"{line} {entry}".strip()
        if len(line) >= 200:
            lines.append(line)
            line = ""
    return lines


def handbook_paragraphs(evaluation_part=None):
    """The paragraphs of the Arabic handbook that hold Arabic text; only those
    of the chapters of evaluation_part ("tune" or "test") when given."""
    paragraphs = []
    with tempfile.TemporaryDirectory() as folder:
        tree = _unpacked("debian-handbook", folder)
        for path in sorted(glob.glob(os.path.join(tree, "usr/share/doc/debian-handbook/html/ar-MA/*.html"))):
            if evaluation_part and part_of(os.path.basename(path)) != evaluation_part:
                continue
            page = open(path, encoding="utf-8").read()
            page = re.sub(r"<(script|style)[^>]*>.*?</\1>", "", page, flags=re.S)
            for block in re.split(r"</?(?:p|div|li|h[1-6]|pre|td|dt|dd|title)\b[^>]*>", page):
                text = " ".join(html.unescape(re.sub(r"<[^>]+>", "", block)).split())
                if sum("\u0621" <= c <= "\u064A" for c in text) >= 20:
                    paragraphs.append(text)
    return paragraphs


def quran_suras():
    """The suras of the Quran, each a list of its verses (vocalised, without
    their numbers), from texlive-lang-arabic's quran package."""
    with tempfile.TemporaryDirectory() as folder:
        tree = _unpacked("texlive-lang-arabic", folder)
        path = os.path.join(tree, "usr/share/texlive/texmf-dist/tex/latex/quran/qurantext-simple.def")
        lines = open(path, encoding="utf-8").read().splitlines()
    suras = []
    for line in lines:
        # \qt@newcmd\qurantext@vii{VERSE\qt@no{﴿٧﴾}}; verse 1 opens a sura.
        found = re.match(r"\\qt@newcmd\\qurantext@[ivxlcdm]+\{(.*)\\qt@no\{[\ufd3e\ufd3f](.*)[\ufd3e\ufd3f]\}\}$", line)
        if not found:
            continue
        verse = " ".join(found.group(1).replace("\\basmalah", "").split())
        if found.group(2) == "\u0661" or not suras:
            suras.append([])
        suras[-1].append(verse)
    return suras


# The Quran's marks: harakat, shadda, sukun, the dagger alef and the small
# signs of recitation.
_QURAN_MARKS = re.compile("[\u064B-\u0652\u0670\u06D6-\u06ED]")
_HARAKAT_ONLY = re.compile("[\u0670\u06D6-\u06ED]")


def quran_text(evaluation_part=None, marks=False):
    """Lines of about 200 characters of the Quran, verse after verse: without
    marks (as classical text is mostly written), or with its harakat (the
    signs Windows-1256 has no place for left out); only the suras of
    evaluation_part ("tune" or "test") when given."""
    lines = []
    for number, sura in enumerate(quran_suras(), 1):
        if evaluation_part and part_of(f"sura {number}") != evaluation_part:
            continue
        line = ""
        for verse in sura:
            verse = _HARAKAT_ONLY.sub("", verse) if marks else _QURAN_MARKS.sub("", verse)
            line = f"{line} {' '.join(verse.split())}".strip()
            if len(line) >= 200:
                lines.append(line)
                line = ""
        if line:
            lines.append(line)
    return lines


if __name__ == "__main__":
    import sys
    which = sys.argv[1] if len(sys.argv) > 1 else "handbook"
    if which == "handbook":
        lines = handbook_paragraphs()
    elif which == "quran":
        lines = quran_text(marks=len(sys.argv) > 2 and sys.argv[2] == "marks")
    else:
        lines = thesaurus_text(int(sys.argv[2]))
    sys.stdout.write("\n".join(lines) + "\n")
