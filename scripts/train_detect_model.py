#!/usr/bin/env python3
"""Trains the code page detection model and writes src/detect/DetectModel.inc.

The model is a bigram model over classes of Windows-1256 bytes: each Arabic
letter, diacritic and Latin letter is a class of its own, the rest fall into
a few broad ones (space, line break, tab, digit, opening and closing
brackets, stops, comma and semicolon, percent sign, other ASCII punctuation,
Arabic punctuation, other Arabic-script letter, other). Every candidate page converts its sample to
Windows-1256 and the model scores the result, so one table serves all pages.

Training text, from Debian packages only:
  - hunspell-ar:           /usr/share/hunspell/ar.dic (Arabic word list)
  - dict-freedict-ara-eng: /usr/share/dictd/freedict-ara-eng.dict.dz
                           (Arabic headwords and their English glosses)
  - base-files:            /usr/share/common-licenses/* (English running text:
                           the statistics of Latin letters and punctuation)
  - qt6-translations-l10n: /usr/share/qt6/translations/*_ar.qm (the Arabic
                           translations of Qt's messages: running text, with
                           the diacritics and punctuation word lists lack)
The word lists have no running text, so the words are joined with spaces into
lines of a few words, with an Arabic comma or a full stop after about one word
in twelve. The English glosses give the statistics of Latin text. The Qt
messages are counted RUNNING_TEXT_WEIGHT times, so that running text weighs
about as much as the word lists.

The evaluation (scripts/eval_detect.py) uses other text: the Arabic
translations of installed packages' messages, never seen here.

Run from the repository root, with those packages installed:
  apt-get install hunspell-ar dict-freedict-ara-eng qt6-translations-l10n
  python3 scripts/train_detect_model.py
"""
import glob
import gzip
import math
import random
import re
import unicodedata

HUNSPELL = "/usr/share/hunspell/ar.dic"
FREEDICT = "/usr/share/dictd/freedict-ara-eng.dict.dz"
QT_TRANSLATIONS = "/usr/share/qt6/translations/*_ar.qm"
LICENSES = "/usr/share/common-licenses/*"
RUNNING_TEXT_WEIGHT = 10
# Short vowels and tanween are optional: most of the training text leaves them
# out, but a text may write them on any letter. Each Arabic letter of the
# training text gets one with this probability (tanween only at a word's end),
# so that a mark costs a few bits, not the price of something never seen.
MARK_RATE = 0.03
VOWELS = "\u064E\u064F\u0650\u0652"      # fatha, damma, kasra, sukun
TANWEEN = "\u064B\u064C\u064D"           # fathatan, dammatan, kasratan

# Classes of Windows-1256 bytes.
OTHER, SPACE, NEWLINE, TAB, DIGIT, OPEN, CLOSE, STOP, COMMA, PUNCT, ARABIC_PUNCT, ARABIC_OTHER, PERCENT = range(13)
# Each Latin letter (either case), each Arabic letter and each diacritic is a
# class of its own.
LATIN_FIRST = 13
ARABIC_FIRST = LATIN_FIRST + 26
ARABIC_LETTERS = list(range(0xC1, 0xD7)) + list(range(0xD8, 0xE0)) + [0xE1, 0xE3, 0xE4, 0xE5, 0xE6, 0xEC, 0xED]
ARABIC_LETTERS += [0xF0, 0xF1, 0xF2, 0xF3, 0xF5, 0xF6, 0xF8, 0xFA]


def byte_classes():
    classes = [OTHER] * 256
    classes[0x20] = SPACE   # not the no-break space: rare in text, and a page's mark of space
    classes[0x0A] = classes[0x0D] = NEWLINE
    classes[0x09] = TAB
    for b in range(0x30, 0x3A):
        classes[b] = DIGIT
    for b in list(range(0x21, 0x30)) + list(range(0x3A, 0x41)) + list(range(0x5B, 0x61)) + list(range(0x7B, 0x7F)):
        classes[b] = PUNCT
    for b in b"([{":
        classes[b] = OPEN
    for b in b")]}":
        classes[b] = CLOSE
    for b in b".:!?":
        classes[b] = STOP
    for b in b",;":
        classes[b] = COMMA
    classes[ord("%")] = PERCENT   # before a number or a placeholder's letter, seldom twice
    for i in range(26):
        classes[0x41 + i] = classes[0x61 + i] = LATIN_FIRST + i
    for b in (0xA1, 0xBA, 0xBF):
        classes[b] = ARABIC_PUNCT
    for b in range(0x80, 0x100):
        if classes[b] == OTHER and "ARABIC" in unicodedata.name(bytes([b]).decode("cp1256", "replace"), ""):
            classes[b] = ARABIC_OTHER
    for i, b in enumerate(ARABIC_LETTERS):
        classes[b] = ARABIC_FIRST + i
    return classes


CLASS_COUNT = ARABIC_FIRST + len(ARABIC_LETTERS)


def cp1256(text):
    try:
        return text.encode("cp1256")
    except UnicodeEncodeError:
        return None


def arabic_words():
    words = []
    with open(HUNSPELL, encoding="utf-8") as f:
        next(f)
        for line in f:
            word = line.split("/")[0].split()[0] if line.strip() else ""
            if word and cp1256(word) is not None:
                words.append(word)
    return words


def freedict():
    """Arabic headwords and English glosses."""
    arabic, english = [], []
    with gzip.open(FREEDICT, "rt", encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            if re.search("[\u0600-\u06FF]", line):
                head = re.sub(r"/[^/]*/", "", line).strip()
                if cp1256(head) is not None:
                    arabic.append(head)
            elif re.match(r"^\d+\. ", line):
                english.append(line.split(". ", 1)[1])
    return arabic, english


def qt_messages():
    """The translated strings of Qt's .qm catalogues: a 0x03 tag, a 32-bit
    big-endian length, then the text in UTF-16BE."""
    messages = []
    for path in sorted(glob.glob(QT_TRANSLATIONS)):
        data = open(path, "rb").read()
        i = 0
        while i < len(data) - 5:
            length = int.from_bytes(data[i + 1:i + 5], "big")
            if data[i] == 3 and 0 < length < 20000 and length % 2 == 0 and i + 5 + length <= len(data):
                try:
                    text = data[i + 5:i + 5 + length].decode("utf-16-be")
                except UnicodeDecodeError:
                    text = ""
                if sum("\u0621" <= c <= "\u064A" for c in text) >= 3:
                    messages.append(text)
                    i += 5 + length
                    continue
            i += 1
    return messages


def lines_of(words, rng):
    rng.shuffle(words)
    line = []
    for word in words:
        line.append(word)
        if rng.random() < 1 / 12:
            line[-1] += rng.choice(["\u060C", "."])
        if len(line) >= rng.randint(6, 14):
            yield " ".join(line)
            line = []
    if line:
        yield " ".join(line)


def with_marks(text, rng):
    """text with an occasional short vowel or tanween after its letters."""
    out = []
    for i, c in enumerate(text):
        out.append(c)
        if "\u0621" <= c <= "\u064A" and rng.random() < MARK_RATE:
            at_end = i + 1 == len(text) or not "\u0621" <= text[i + 1] <= "\u064A"
            out.append(rng.choice(TANWEEN if at_end and rng.random() < 0.5 else VOWELS))
    return "".join(out)


def main():
    rng = random.Random(1256)
    classes = byte_classes()
    counts = [[0] * CLASS_COUNT for _ in range(CLASS_COUNT)]

    def count(text):
        data = cp1256(text)
        if data is None:
            return
        previous = SPACE
        for b in data + b"\n":
            c = classes[b]
            counts[previous][c] += 1
            previous = c

    words = arabic_words()
    heads, english = freedict()
    for line in lines_of(words + heads, rng):
        count(with_marks(line, rng))
    for gloss in english:
        count(gloss)
    licenses = sorted(glob.glob(LICENSES))
    for path in licenses:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                count(line.rstrip("\n"))
    messages = qt_messages()
    for _ in range(RUNNING_TEXT_WEIGHT):
        for message in messages:
            count(with_marks(message, rng))

    # Log2 probabilities in sixteenths of a bit, with add-k smoothing.
    k = 0.5
    scores = []
    for row in counts:
        total = sum(row) + k * CLASS_COUNT
        scores.append([max(-32767, round(16 * math.log2((n + k) / total))) for n in row])

    out = ["// Generated by scripts/train_detect_model.py from hunspell-ar,", "// dict-freedict-ara-eng and qt6-translations-l10n; do not edit.", ""]
    out.append(f"inline constexpr int ModelClassCount = {CLASS_COUNT};")
    out.append("")
    out.append("// The class of each Windows-1256 byte.")
    out.append("inline constexpr std::array<std::uint8_t, 256> ModelClassOf = {")
    for row in range(0, 256, 16):
        out.append("    " + " ".join(f"{c}," for c in classes[row:row + 16]))
    out.append("};")
    out.append("")
    out.append("// log2 P(class | previous class) in sixteenths of a bit, by previous class.")
    out.append(f"inline constexpr std::array<std::int16_t, {CLASS_COUNT * CLASS_COUNT}> ModelScores = {{")
    for row in scores:
        out.append("    " + " ".join(f"{s}," for s in row))
    out.append("};")
    with open("src/detect/DetectModel.inc", "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    print(f"{len(words)} hunspell words, {len(heads)} freedict headwords, {len(english)} glosses, {len(licenses)} licences, "
          f"{len(messages)} Qt messages")


if __name__ == "__main__":
    main()
