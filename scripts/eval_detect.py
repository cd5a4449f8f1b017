#!/usr/bin/env python3
"""Measures code page detection (zelmora-convert --detect) on text the model
never saw, genre by genre, and prints the figures and the calibration of the
confidence.

Evaluation text, none of it trained on (scripts/detect_text_sources.py
fetches the packages):
  messages     the Arabic translations (msgstr) in the gettext catalogues of
               installed Debian packages, /usr/share/locale/ar/LC_MESSAGES/*.mo
               (apt, glib, gtk, PAM, xkeyboard-config, ...); whole files: the
               catalogues.
  docs         the Arabic translation of the Debian Administrator's Handbook
               (debian-handbook, ar-MA), running prose with Latin names and
               commands; whole files: about 10 KiB each.
  vocalised    the odd entries of the Arabic thesaurus mythes-ar, every word
               fully vocalised (the even entries are trained on).
  kashida      the handbook with tatweels stretched into one word in three
               (one to three after a letter that joins the next one).
  quran        classical text: the Quran as texlive-lang-arabic's quran
               package holds it, without its marks (as classical text is
               mostly written: "السماء", "شيء", a hamza standing alone).
  quran-marked the same verses with their harakat.
Only messages and paragraphs with at least 20 Arabic letters are kept.

Each genre is split in two by a hash of its units (catalogues, handbook
chapters, thesaurus entries, suras; detect_text_sources.part_of): the tuning part,
on which the detector's constants are chosen, and the test part, whose
figures are the ones reported. --part picks one (test by default; all for
both).

Each page of the list that Arabic text can be written in, and each standard
page, gets random samples of 1 KiB, 200 and 50 bytes and whole files. A detection is
right when the detected page converts the sample to the same text as the true
page, in Windows-1256 and in UTF-8 (IBM864 read as ISO-8859-6 gives the same
Windows-1256 text, but keeps its shaped forms and its percent sign in UTF-8).
ASCII-only samples (the English originals) must come out as
WINDOWS.

Calibration: among all answers on Arabic text (every genre and size) with a
confidence of 0.9 or more, and of 0.99 or more, the share that is wrong; and the confidence of the
right answers on whole files.

Usage: python3 scripts/eval_detect.py [build/bin/zelmora-convert] [samples per case]
       [--text FILE] [--genres messages,docs,...] [--part test|tune|all] [--misses FOLDER]
--text measures on the messages of FILE (one a line, in UTF-8) instead, such
as a package held out of the training (scripts/train_detect_model.py
--hold-out); its English samples are its lines without their Arabic.
--misses copies the samples answered wrongly at a confidence of 0.9 or more
into FOLDER (named genre, true page, size, detected page, confidence).
"""
import glob
import os
import random
import struct
import subprocess
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import detect_text_sources  # noqa: E402

ARGUMENTS = sys.argv[1:]
TEXT_FILE = None
GENRES = ["messages", "docs", "vocalised", "kashida", "quran", "quran-marked"]
if "--text" in ARGUMENTS:
    at = ARGUMENTS.index("--text")
    TEXT_FILE = ARGUMENTS[at + 1]
    del ARGUMENTS[at:at + 2]
MISSES_FOLDER = None
if "--misses" in ARGUMENTS:
    at = ARGUMENTS.index("--misses")
    MISSES_FOLDER = ARGUMENTS[at + 1]
    del ARGUMENTS[at:at + 2]
PART = "test"
if "--part" in ARGUMENTS:
    at = ARGUMENTS.index("--part")
    PART = ARGUMENTS[at + 1]
    del ARGUMENTS[at:at + 2]
    if PART not in ("test", "tune", "all"):
        sys.exit("--part is test, tune or all")
EVALUATION_PART = None if PART == "all" else PART
if "--genres" in ARGUMENTS:
    at = ARGUMENTS.index("--genres")
    GENRES = ARGUMENTS[at + 1].split(",")
    del ARGUMENTS[at:at + 2]
CONVERT = ARGUMENTS[0] if len(ARGUMENTS) > 0 else "build/bin/zelmora-convert"
SAMPLES = int(ARGUMENTS[1]) if len(ARGUMENTS) > 1 else 400
CATALOGUES = "/usr/share/locale/ar/LC_MESSAGES/*.mo"
LEGACY = ["WINDOWS", "NAFITHA", "SAKHR", "IBM", "APTEC", "ASMO406", "AWORD"]   # ADOS writes no Arabic
STANDARD = ["IBM864", "CP720", "ISO-8859-6", "MACARABIC", "UTF-8", "UTF-16"]
CODECS = {"CP720": "cp720", "ISO-8859-6": "iso8859_6", "MACARABIC": "mac_arabic"}
KIND_OF_SIZE = {1024: "1 KiB", 200: "200 B", 50: "50 B"}


def arabic_enough(message):
    """Whether a message has the 20 Arabic letters an evaluation message needs."""
    return sum("\u0621" <= c <= "\u064A" for c in message) >= 20


def catalogue(path):
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, originals, translations = struct.unpack(order + "3I", data[8:20])
    def strings(table):
        for i in range(count):
            length, offset = struct.unpack(order + "2I", data[table + 8 * i:table + 8 * i + 8])
            yield data[offset:offset + length].decode("utf-8", "replace")
    return list(strings(originals)), list(strings(translations))


def convert(page, data, target="cp1256"):
    run = subprocess.run([CONVERT, "-f", page, "-t", target], input=data, capture_output=True)
    return run.stdout


def same_text(page, other, data):
    """Whether two pages read data as the same text, in Windows-1256 and in
    UTF-8 (where IBM864 keeps its shaped forms and its percent sign)."""
    return all(convert(page, data, target) == convert(other, data, target) for target in ("cp1256", "utf-8"))


def writer_for(page, rng):
    """A function that writes Unicode text in page (leaving out what it cannot hold)."""
    if page == "UTF-8":
        return lambda text: text.encode("utf-8")
    if page == "UTF-16":
        return lambda text: b"\xff\xfe" + text.encode("utf-16-le")
    if page in CODECS:
        return lambda text: text.encode(CODECS[page], "ignore")
    if page == "IBM864":
        return shaped_ibm864(rng)
    # A page of the list: each Windows-1256 byte by a byte that converts to it.
    table = convert(page, bytes(range(256)))
    byte_for = {}
    for source in range(255, -1, -1):
        byte_for.setdefault(table[source], source)
        if table[source] == source:
            byte_for[source] = source
    return lambda text: bytes(byte_for[b] for b in text.encode("cp1256", "ignore") if b in byte_for)


def shaped_ibm864(rng):
    """DOS text holds shaped forms in logical order: each letter by a form of
    IBM864 that fits its neighbours (the page has two or four forms a letter;
    one that joins where there is nothing to join is avoided)."""
    forms = {}   # letter -> [(byte, joins previous, joins next)]
    for b in range(256):
        try:
            ch = bytes([b]).decode("cp864")
        except UnicodeDecodeError:
            continue
        name = unicodedata.name(ch, "")
        # Only the presentation forms stand for their letters: the no-break
        # space (which NFKC also folds to a space) is not how DOS text writes
        # a space.
        folded = unicodedata.normalize("NFKC", ch) if 0xFB50 <= ord(ch) <= 0xFEFF else ch
        forms.setdefault(folded, []).append((bytes([b]), "FINAL" in name or "MEDIAL" in name,
                                             "INITIAL" in name or "MEDIAL" in name))
    dual = {unicodedata.normalize("NFKC", chr(c)) for c in range(0xFE70, 0xFF00)
            if "INITIAL FORM" in unicodedata.name(chr(c), "")}

    def letter(ch):
        return "\u0621" <= ch <= "\u064A"

    def write(text):
        out = bytearray()
        i = 0
        while i < len(text):
            ch = text[i]
            if ch == "\u0644" and i + 1 < len(text) and text[i + 1] in "\u0627\u0623\u0622":
                ch, i = text[i:i + 2], i + 1   # a lam-alef ligature
            prev_joins = i > 0 and len(ch) == 1 and letter(text[i - len(ch)]) and text[i - len(ch)] in dual
            if len(ch) == 2:
                prev_joins = i > 1 and letter(text[i - 2]) and text[i - 2] in dual
            next_joins = ch in dual and i + 1 < len(text) and letter(text[i + 1])
            choices = forms.get(ch, [])
            fitting = [f for f in choices if (not f[1] or prev_joins) and (not f[2] or next_joins)]
            best = [f for f in fitting if f[1] == prev_joins and f[2] == next_joins]
            pick = best or fitting or choices
            if pick:
                out += rng.choice(pick)[0]
            i += 1
        return bytes(out)
    return write


def cut(page, data, size, rng):
    """A sample of size bytes starting where a character starts."""
    if len(data) <= size:
        return data
    if page == "UTF-16":
        start = rng.randrange(2, len(data) - size) & ~1
        return b"\xff\xfe" + data[start:start + size - 2]
    start = rng.randrange(0, len(data) - size)
    if page == "UTF-8":
        while data[start] & 0xC0 == 0x80:
            start += 1
    return data[start:start + size]


def detect(paths):
    results = {}
    for i in range(0, len(paths), 2000):
        batch = paths[i:i + 2000]
        run = subprocess.run([CONVERT, "--detect"] + batch, capture_output=True, text=True)
        for line in run.stdout.splitlines():
            page, confidence, path = line.split("\t", 2)
            results[path] = (page, float(confidence))
    return results


def gettext_text():
    """The messages of the installed catalogues, the catalogues as files, and
    the English originals."""
    arabic, files, english = [], [], []
    # Packages share messages (gtk20 and gtk30, the iso_639 catalogues): the
    # test part leaves out every message that the tuning part also holds.
    elsewhere = set()
    for path in sorted(glob.glob(CATALOGUES)):
        if EVALUATION_PART == "test" and detect_text_sources.part_of(os.path.basename(path)) == "tune":
            elsewhere.update(f for t in catalogue(path)[1] for f in t.split("\0"))
    for path in sorted(glob.glob(CATALOGUES)):
        if EVALUATION_PART and detect_text_sources.part_of(os.path.basename(path)) != EVALUATION_PART:
            continue
        originals, translations = catalogue(path)
        # A message with plural forms holds them one after another, each ended
        # by a NUL: each form is a message of its own (text files hold no NUL).
        forms = [f for t in translations for f in t.split("\0")]
        kept = [t for t in forms if arabic_enough(t) and t not in elsewhere]
        arabic += kept
        if kept:
            files.append("\n".join(kept) + "\n")
        english += [o for t in originals for o in t.split("\0") if o.isascii() and len(o) >= 50]
    return arabic, files, english


def in_files(lines, size=10 * 1024):
    """The lines joined into files of about size bytes of UTF-8."""
    files, current = [], ""
    for line in lines:
        current += line + "\n"
        if len(current.encode("utf-8")) >= size:
            files.append(current)
            current = ""
    return files


JOINS_NEXT = set("بتثجحخسشصضطظعغفقكلمنهيئى")


def stretched(lines, rng):
    """The lines with tatweels in one word in three: one to three after a
    letter that joins the next."""
    out = []
    for line in lines:
        words = line.split(" ")
        for w, word in enumerate(words):
            spots = [i for i in range(len(word) - 1) if word[i] in JOINS_NEXT and "\u0621" <= word[i + 1] <= "\u064A"]
            if spots and rng.random() < 1 / 3:
                i = rng.choice(spots)
                words[w] = word[:i + 1] + "\u0640" * rng.randint(1, 3) + word[i + 1:]
        out.append(" ".join(words))
    return out


def genre_text(genre, rng):
    """(Arabic lines, whole files) of a genre."""
    if genre == "messages":
        arabic, files, _ = gettext_text()
        return arabic, files
    if genre == "docs":
        lines = detect_text_sources.handbook_paragraphs(EVALUATION_PART)
    elif genre == "kashida":
        lines = stretched(detect_text_sources.handbook_paragraphs(EVALUATION_PART), rng)
    elif genre == "vocalised":
        lines = detect_text_sources.thesaurus_text(1, EVALUATION_PART)
    elif genre in ("quran", "quran-marked"):
        lines = detect_text_sources.quran_text(EVALUATION_PART, marks=genre == "quran-marked")
    else:
        sys.exit(f"unknown genre {genre}")
    lines = [t for t in lines if arabic_enough(t)]
    return lines, in_files(lines)


def main():
    rng = random.Random(720)
    genres = {}
    if TEXT_FILE:
        with open(TEXT_FILE, encoding="utf-8") as f:
            lines = f.read().splitlines()
        arabic = [t for t in lines if arabic_enough(t)]
        # Files of a hundred messages each.
        genres["text"] = (arabic, ["\n".join(arabic[i:i + 100]) + "\n" for i in range(0, len(arabic), 100)])
        english = [a for a in ("".join(c for c in t if c.isascii()).strip() for t in lines) if len(a) >= 50]
    else:
        english = gettext_text()[2]
        for genre in GENRES:
            genres[genre] = genre_text(genre, rng)
    for genre, (arabic, files) in genres.items():
        print(f"{genre} ({PART if not TEXT_FILE else 'all'}): {len(arabic)} lines, {sum(map(len, arabic))} characters, {len(files)} files")

    cases = []   # (genre, true page, kind, path)
    with tempfile.TemporaryDirectory() as tmp:
        def add(genre, page, kind, data):
            path = os.path.join(tmp, f"{len(cases)}")
            with open(path, "wb") as f:
                f.write(data)
            cases.append((genre, page, kind, path))

        for genre, (arabic, files) in genres.items():
            text = "\n".join(arabic) + "\n"
            for page in LEGACY + STANDARD:
                write = writer_for(page, rng)
                data = write(text)
                for size in (1024, 200, 50):
                    for _ in range(SAMPLES):
                        add(genre, page, KIND_OF_SIZE[size], cut(page, data, size, rng))
                for body in files:
                    add(genre, page, "file", write(body))
        for _ in range(SAMPLES):
            add("english", "WINDOWS", "ascii", rng.choice(english).encode("ascii")[:200])

        start = time.perf_counter()
        found = detect([path for _, _, _, path in cases])
        elapsed = time.perf_counter() - start

        right = {}
        misses = []
        answers = []   # (genre, kind, confidence, right) on Arabic text
        for genre, page, kind, path in cases:
            got, confidence = found.get(path, ("?", 0.0))
            ok = got == page
            if not ok and kind != "ascii" and got != "?" and got != "UTF-16" and page != "UTF-16":
                data = open(path, "rb").read()
                ok = same_text(got, page, data)   # the same text is the same answer
            total, good = right.get((genre, page, kind), (0, 0))
            right[(genre, page, kind)] = (total + 1, good + ok)
            if kind != "ascii":
                answers.append((genre, kind, confidence, ok))
            if not ok:
                misses.append((genre, page, kind, got, confidence))
                if MISSES_FOLDER and confidence >= 0.9:
                    os.makedirs(MISSES_FOLDER, exist_ok=True)
                    name = f"{genre}-{page}-{kind.replace(' ', '')}-{got}-{confidence:.2f}-{len(misses)}"
                    with open(path, "rb") as source, open(os.path.join(MISSES_FOLDER, name), "wb") as kept:
                        kept.write(source.read())

    kinds = [KIND_OF_SIZE[size] for size in (1024, 200, 50)] + ["file"]
    for genre in genres:
        print(f"\n{genre}\n{'page':<12}" + "".join(f"{k:>10}" for k in kinds))
        for page in LEGACY + STANDARD:
            row = f"{page:<12}"
            for kind in kinds:
                total, good = right[(genre, page, kind)]
                row += f"{100.0 * good / total:>9.2f}%"
            print(row)
        confusions = {}
        for g, page, kind, got, _ in misses:
            if g == genre:
                confusions[(page, got)] = confusions.get((page, got), 0) + 1
        if confusions:
            print("misses (true -> detected: count): " + ", ".join(
                f"{a}->{b}: {n}" for (a, b), n in sorted(confusions.items(), key=lambda x: -x[1])))
    total, good = right[("english", "WINDOWS", "ascii")]
    print(f"\nASCII-only text named WINDOWS: {100.0 * good / total:.1f}% of {total}")

    print("\ncalibration (confidence >= 0.9 and >= 0.99: answers, share wrong; right whole files: lowest and"
          " median confidence, share below 0.9)")
    for genre in list(genres) + ["all"]:
        mine = [a for a in answers if genre in ("all", a[0])]
        row = f"{genre:<12}"
        for threshold in (0.9, 0.99):
            sure = [a for a in mine if a[2] >= threshold]
            wrong = sum(not a[3] for a in sure)
            row += f" >={threshold}: {len(sure):>6} answers, {100.0 * wrong / max(1, len(sure)):.2f}% wrong ({wrong});"
        files = sorted(a[2] for a in mine if a[1] == "file" and a[3])
        low = sum(c < 0.9 for c in files)
        print(f"{row}  right files: lowest {files[0] if files else 0:.2f}, median"
              f" {files[len(files) // 2] if files else 0:.2f}, {100.0 * low / max(1, len(files)):.1f}% below 0.9")
    sure_misses = sorted((m for m in misses if m[4] >= 0.99), key=lambda m: -m[4])
    if sure_misses:
        print("wrong at 0.99 or more (genre, true page, sample, detected, confidence): " + ", ".join(
            f"{g} {page} {kind} -> {got} {confidence:.2f}" for g, page, kind, got, confidence in sure_misses[:40]))
    print(f"\n{len(cases)} files detected in {elapsed:.2f} s by one process: {1000 * elapsed / len(cases):.2f} ms per file")


if __name__ == "__main__":
    main()
