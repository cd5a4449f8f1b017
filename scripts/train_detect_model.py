#!/usr/bin/env python3
"""Trains the code page detection model and writes src/detect/DetectModel.inc.

The model has three parts. A bigram model over classes of Windows-1256
bytes: each Arabic letter, diacritic and Latin letter is a class of its own,
the rest fall into a few broad ones (space, line break, tab, digit, opening
and closing brackets, stops, comma and semicolon, percent sign, number sign,
ellipsis, opening and closing quotes, other ASCII punctuation, Arabic
punctuation, other Arabic-script letter, other); the letter pairs skip the
marks (harakat and tatweel), so a vocalised or stretched word has the pairs of
its plain form. A model of the marks: how often a mark follows each class in
fully marked text, and which mark. And a lexicon: the words of the running
text and of the thesaurus, as a Bloom filter. Every candidate page converts its sample
to Windows-1256 and the model scores the result, so one model serves all
pages.

Training text, from Debian packages only:
  - hunspell-ar:           /usr/share/hunspell/ar.dic (Arabic word list)
  - dict-freedict-ara-eng: /usr/share/dictd/freedict-ara-eng.dict.dz
                           (its Arabic headwords)
  - qt6-translations-l10n: /usr/share/qt6/translations/*_ar.qm (the Arabic
                           translations of Qt's messages: running text, with
                           the diacritics and punctuation word lists lack)
  - mythes-ar:             the even entries of LibreOffice's Arabic thesaurus,
                           fully vocalised: where marks stand (the odd ones
                           are held out for the evaluation)
  - libreoffice-l10n-ar, firefox-esr-l10n-ar, thunderbird-l10n-ar: the Arabic
                           translations of those programs (gettext catalogues,
                           Fluent, .properties and DTD files), most of the
                           running text. These are fetched with
                           `apt-get download` and unpacked into a temporary
                           folder, not installed.
  - CATALOGUE_PACKAGES:    the Arabic gettext catalogues of about 190 more
                           programs (KDE, GNOME, Xfce, MATE, ...), fetched the
                           same way, for the lexicon only; a message that an
                           installed catalogue also holds is left out.
  - aspell-ar-large:       its full forms (`aspell expand`) that end in a teh
                           marbuta, for the lexicon only: the words whose
                           misreading by IBM (a heh) the lexicon must tell.
The word lists have no running text, so the words are joined with spaces into
lines of a few words, with an Arabic comma or a full stop after about one word
in twelve, and counted WORD_LIST_WEIGHT times: they give the letter pairs of
the whole vocabulary, running text gives how words are written in sentences
(diacritics, tanween before an alef, punctuation, Latin words among Arabic
ones). English text is not used: its punctuation (a Latin comma after every
Latin word) is not the punctuation of Arabic files, and plain ASCII text is
told apart without the model. The lexicon holds the words of the running text,
of the other programs' catalogues and of the thesaurus's even entries (without
their marks, and without the slips of a heh for a teh marbuta) and aspell's
words that end in a teh marbuta, not the other words of the word lists: their inflected forms, and hunspell's stems too, include the words
a misread page makes (a heh for a teh marbuta) too often.

The weights were chosen on a held-out package (--hold-out
thunderbird-l10n-ar), not on the evaluation text.

The evaluation (scripts/eval_detect.py) uses other text: the Arabic
translations of installed packages' messages, never seen here.

Run from the repository root, with those packages installed (the three
translation packages are downloaded by the script):
  apt-get install hunspell-ar dict-freedict-ara-eng qt6-translations-l10n aspell aspell-ar-large
  python3 scripts/train_detect_model.py [--hold-out PACKAGE TEXT_FILE]
--hold-out leaves one translation package out of the training and writes
its messages, one a line, to TEXT_FILE, for
  python3 scripts/eval_detect.py build/bin/zelmora-convert 1600 --text TEXT_FILE
"""
import argparse
import collections
import glob
import gzip
import math
import os
import random
import re
import struct
import subprocess
import tempfile
import unicodedata
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import detect_text_sources  # noqa: E402

HUNSPELL = "/usr/share/hunspell/ar.dic"
FREEDICT = "/usr/share/dictd/freedict-ara-eng.dict.dz"
QT_TRANSLATIONS = "/usr/share/qt6/translations/*_ar.qm"
TRANSLATION_PACKAGES = ["libreoffice-l10n-ar", "firefox-esr-l10n-ar", "thunderbird-l10n-ar"]
# Programs of KDE, GNOME, Xfce, MATE, Cinnamon and others whose packages hold
# Arabic gettext catalogues: more running text for the lexicon's words. None of
# them is installed here; a message that an installed catalogue also holds is
# left out (those are the evaluation's).
CATALOGUE_PACKAGES = sorted("""
    akregator atril-common audacity-data baobab bluedevil blueman brasero-common caja-common
    cantor catfish cheese-common cinnamon-l10n debconf-i18n digikam-data dolphin dragonplayer
    elisa engrampa-common eog eom-common epiphany-browser-data evince-common evolution-common
    evolution-data-server-common file-roller gdm3 geany-common gedit-common gimp-data
    gnome-calculator gnome-calendar gnome-clocks gnome-contacts gnome-control-center-data
    gnome-desktop3-data gnome-disk-utility gnome-initial-setup gnome-logs gnome-maps
    gnome-session-common gnome-shell-common gnome-software-common gnome-system-monitor
    gnome-terminal-data gnome-weather gnumeric-common gwenview inkscape juk k3b-i18n
    kactivitymanagerd kalarm kamoso kanagram kate5-data kbruch kcalc kcharselect
    kde-config-screenlocker kde-config-sddm kde-spectacle kdeconnect kdenlive-data kdepim-addons
    kdeplasma-addons-data kfind kgamma5 kgeography-data kgpg khangman khelpcenter kig
    kinfocenter kio kleopatra kmail kmenuedit kmix kmplot knights knotes kolourpaint kompare
    konsole korganizer kscreen kstars-data ksystemstats ktexteditor-data ktorrent-data
    ktouch-data kturtle kwalletmanager kwin-data kwordquiz labplot-data libgoa-1.0-common
    libgweather-4-common libkf5akonadi-data libkf5calendarsupport-data libkf5configwidgets-data
    libkf5contacts-data libkf5declarative-data libkf5eventviews-data libkf5filemetadata-data
    libkf5i18n-data libkf5iconthemes-data libkf5incidenceeditor-data libkf5kcmutils-data
    libkf5kdelibs4support-data libkf5ksieve-data libkf5libkdepim-data libkf5mailcommon-data
    libkf5mailtransport-data libkf5newstuff-data libkf5package-data libkf5parts-data
    libkf5people-data libkf5pimcommon-data libkf5pty-data libkf5sane-data libkf5service-data
    libkf5su-data libkf5textwidgets-data libkf5unitconversion-data libkf5wallet-data
    libkf5xmlgui-data libxfce4ui-common libxfce4util-common lxpanel-data marco-common
    mate-control-center-common mate-desktop-common mate-panel-common mate-power-manager-common
    meld milou mousepad mutter-common nautilus-data network-manager-gnome okteta okular parole
    pcmanfm pidgin-data plasma-browser-integration plasma-desktop-data plasma-discover-common
    plasma-framework plasma-nm plasma-pa plasma-systemmonitor plasma-vault plasma-workspace-data
    pluma-common polari powerdevil-data rhythmbox-data ristretto rocs seahorse shotwell-common
    simple-scan skanlite step synaptic system-config-printer-common systemsettings tasksel-data
    thunar-data totem-common tumbler-common vlc-l10n xdg-desktop-portal-kde xfburn
    xfce4-appfinder xfce4-notifyd xfce4-panel xfce4-power-manager-data xfce4-screenshooter
    xfce4-session xfce4-settings xfce4-taskmanager xfce4-terminal xfdesktop4-data xfwm4
""".split())
INSTALLED_CATALOGUES = "/usr/share/locale/ar/LC_MESSAGES/*.mo"
WORD_LIST_WEIGHT = 4
# Short vowels and tanween are optional: most of the training text leaves them
# out, but a text may write them on any letter. Each Arabic letter of the
# training text gets one with this probability (tanween only at a word's end),
# so that a stray mark costs a few bits in the letter pairs, not the price of
# something never seen.
MARK_RATE = 0.03
SHORT_VOWELS = "\u064E\u064F\u0650\u0652"      # fatha, damma, kasra, sukun
# The one mark that unvocalised prose writes as a rule is the tanween of an
# accusative ending in alef ("ADVERBan", written after the alef or, less
# often, before it); the translated messages have few such words. A word of
# the word lists that ends in alef gets it with this probability.
ALEF_TANWEEN_RATE = 0.3
TANWEEN = "\u064B\u064C\u064D"                  # fathatan, dammatan, kasratan
# The marks: the harakat and the tatweel, as Windows-1256 bytes. For densely
# marked text a second table of letter pairs skips them, and the mark model
# says where they stand. Its text is the
# thesaurus's vocalised entries and the running text with tatweels stretched
# into one word in KASHIDA_SHARE (after a letter that joins the next one).
VOWELS = [0xF0, 0xF1, 0xF2, 0xF3, 0xF5, 0xF6, 0xF8, 0xFA]
TATWEEL = 0xDC
MARKS = VOWELS + [TATWEEL]
KASHIDA_SHARE = 1 / 3
RUNNING_MARK_WEIGHT = 4
JOINS_NEXT = set("بتثجحخسشصضطظعغفقكلمنهيئى")

# Classes of Windows-1256 bytes.
(OTHER, SPACE, NEWLINE, TAB, DIGIT, OPEN, CLOSE, STOP, COMMA, PUNCT, ARABIC_PUNCT, ARABIC_OTHER, PERCENT,
 HASH, ELLIPSIS, OPEN_QUOTE, CLOSE_QUOTE) = range(17)
# Each Latin letter (either case), each Arabic letter and each diacritic is a
# class of its own.
LATIN_FIRST = 17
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
    for b in (0x96, 0x97):        # the en and em dashes, as common in text as the hyphen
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
    classes[ord("#")] = HASH      # before a number
    classes[0x85] = ELLIPSIS      # at the end of a menu item's text
    for b in (0x91, 0x93, 0xAB):  # the curly quotes and guillemets, which pages swap
        classes[b] = OPEN_QUOTE
    for b in (0x92, 0x94, 0xBB):
        classes[b] = CLOSE_QUOTE
    for i in range(26):
        classes[0x41 + i] = classes[0x61 + i] = LATIN_FIRST + i
    for b in (0xA1, 0xBA, 0xBF):
        classes[b] = ARABIC_PUNCT
    for b in range(0x80, 0x100):
        if classes[b] == OTHER and "ARABIC" in unicodedata.name(bytes([b]).decode("cp1256", "replace"), ""):
            classes[b] = ARABIC_OTHER
    for i, b in enumerate(ARABIC_LETTERS):
        classes[b] = ARABIC_FIRST + i
    for b in (0x9D, 0x9E, 0xFD, 0xFE):   # ZWNJ, ZWJ, LRM, RLM: inside Arabic text
        classes[b] = FORMAT
    return classes


# The format controls: in a class of their own, not with the accented Latin
# letters, which never stand against an Arabic letter.
FORMAT = ARABIC_FIRST + len(ARABIC_LETTERS)
CLASS_COUNT = FORMAT + 1

# The lexicon: the words of the running text, the other catalogues and the
# thesaurus and aspell's words ending in a teh marbuta, as a Bloom filter of
# 2^LEXICON_BITS bits set by LEXICON_HASHES hashes of each word (about 54,300
# words: 1.9 % false hits; 2^20 bits, 0.3 %, detected the tuning part no better). A word is a
# run of Arabic-script bytes; its key is its letters without the marks (a
# page that turns a diacritic into a letter makes another word; a stretched
# word is the same word).
LEXICON_BITS = 19
LEXICON_HASHES = 3
NOT_IN_WORD, WORD_LETTER, WORD_MARK = 0, 1, 2
# A word ending in heh is left out when the same word ending in teh marbuta
# is this many times as frequent.
MISSPELLING_RATIO = 5


def word_bytes(classes):
    """Each Windows-1256 byte's part in a word."""
    part = [NOT_IN_WORD] * 256
    for b in range(256):
        if ARABIC_FIRST <= classes[b] < FORMAT or classes[b] == ARABIC_OTHER:
            part[b] = WORD_LETTER
    for b in MARKS:
        part[b] = WORD_MARK
    return part


def words_of(data, part):
    """The keys of the words of Windows-1256 text."""
    word = bytearray()
    for b in data + b" ":
        if part[b] == WORD_LETTER:
            word.append(b)
        elif part[b] == NOT_IN_WORD:
            if word:
                yield bytes(word)
            word = bytearray()


def misspellings(word_counts):
    """The words that are, by their counts, a slip for another word: a heh
    written for a teh marbuta ("kalimah" for "kalima"). A page that reads a
    teh marbuta as a heh makes them, so the lexicon must not know them."""
    heh, teh_marbuta = "\u0647".encode("cp1256"), "\u0629".encode("cp1256")
    return {word for word, n in word_counts.items()
            if word.endswith(heh) and n * MISSPELLING_RATIO < word_counts[word[:-1] + teh_marbuta]}


def fnv1a(key):
    h = 0xCBF29CE484222325
    for b in key:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def bloom_positions(key):
    h = fnv1a(key)
    step = (h >> 32) | 1
    return [(h + i * step) & ((1 << LEXICON_BITS) - 1) for i in range(LEXICON_HASHES)]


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
    """The Arabic headwords."""
    arabic = []
    with gzip.open(FREEDICT, "rt", encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            if re.search("[\u0600-\u06FF]", line):
                head = re.sub(r"/[^/]*/", "", line).strip()
                if cp1256(head) is not None:
                    arabic.append(head)
    return arabic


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
                if has_arabic(text):
                    messages.append(text)
                    i += 5 + length
                    continue
            i += 1
    return messages


def has_arabic(text, least=3):
    return sum("\u0621" <= c <= "\u064A" for c in text) >= least


def gettext_messages(path):
    """The translations (msgstr) of a gettext .mo catalogue, each plural form
    a message of its own."""
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0x950412DE else ">"
    count, _, translations = struct.unpack(order + "3I", data[8:20])
    messages = []
    for i in range(count):
        length, offset = struct.unpack(order + "2I", data[translations + 8 * i:translations + 8 * i + 8])
        messages += data[offset:offset + length].decode("utf-8", "replace").split("\0")
    return [m for m in messages if has_arabic(m)]


def mozilla_messages(path):
    """The values of a language pack's Fluent, .properties and DTD files:
    the text after a key's "=" or inside an entity's quotes, markup and
    placeables left out."""
    messages = []
    with zipfile.ZipFile(path) as pack:
        for name in sorted(pack.namelist()):
            if not name.endswith((".ftl", ".properties", ".dtd")):
                continue
            for line in pack.read(name).decode("utf-8", "replace").splitlines():
                value = re.search(r'"(.*)"', line) if name.endswith(".dtd") else re.search(r"=\s*(.*)", line)
                if not value:
                    continue
                text = re.sub(r"<[^>]*>|\{[^}]*\}|&[a-zA-Z0-9.#-]+;", "", value.group(1)).strip()
                # A .properties value with plural forms holds them one after
                # another, separated by semicolons: each is a message.
                forms = text.split(";") if name.endswith(".properties") else [text]
                messages += [form.strip() for form in forms if has_arabic(form)]
    return messages


def package_messages(tree):
    """The Arabic messages of an unpacked translation package."""
    messages = []
    for path in sorted(glob.glob(os.path.join(tree, "**", "*.mo"), recursive=True)):
        messages += gettext_messages(path)
    for path in sorted(glob.glob(os.path.join(tree, "**", "*.xpi"), recursive=True)):
        messages += mozilla_messages(path)
    return messages


def translation_messages(held_out=None):
    """The Arabic messages of the translation packages, downloaded and
    unpacked into a temporary folder; and those of the package held out."""
    messages, held = [], []
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["apt-get", "download"] + TRANSLATION_PACKAGES, cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        for package in TRANSLATION_PACKAGES:
            tree = os.path.join(folder, package)
            for deb in glob.glob(os.path.join(folder, package + "_*.deb")):
                subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
            if package == held_out:
                held = package_messages(tree)
            else:
                messages += package_messages(tree)
    return messages, held


def catalogue_messages():
    """The Arabic messages of CATALOGUE_PACKAGES' gettext catalogues, downloaded
    and unpacked into a temporary folder, without those that an installed
    catalogue holds too."""
    installed = set()
    for path in glob.glob(INSTALLED_CATALOGUES):
        installed.update(" ".join(m.split()) for m in gettext_messages(path))
    messages, seen = [], set()
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["apt-get", "download"] + CATALOGUE_PACKAGES, cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        for deb in sorted(glob.glob(os.path.join(folder, "*.deb"))):
            tree = os.path.join(folder, os.path.basename(deb)[:-4])
            os.mkdir(tree)
            files = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True, capture_output=True).stdout
            # tar fails on a package without Arabic catalogues: nothing to take.
            subprocess.run(["tar", "-x", "-C", tree, "--wildcards", "*/ar/LC_MESSAGES/*.mo"], input=files,
                           stderr=subprocess.DEVNULL)
            for path in sorted(glob.glob(os.path.join(tree, "**", "*.mo"), recursive=True)):
                for message in gettext_messages(path):
                    key = " ".join(message.split())
                    if key not in installed and key not in seen:
                        seen.add(key)
                        messages.append(message)
    return messages


def teh_marbuta_words():
    """The words of aspell-ar-large's full forms that end in a teh marbuta,
    less those that are another such word after a conjunction, a preposition
    or the article (the lexicon knows them by their stem)."""
    stems = subprocess.run(["aspell", "dump", "master", "--master=ar-large"], check=True,
                           capture_output=True).stdout
    forms = subprocess.run(["aspell", "--lang=ar-large", "--master=ar-large", "expand"], input=stems,
                           check=True, capture_output=True).stdout.decode("utf-8").split()
    words = set(forms)
    def by_stem(word):
        return (len(word) >= 4 and word[0] in "\u0648\u0641\u0628\u0644\u0643" and word[1:] in words
                or len(word) >= 5 and word.startswith("\u0627\u0644") and word[2:] in words)
    return sorted(w for w in words if w.endswith("\u0629") and not by_stem(w) and cp1256(w) is not None)


# Running text quotes a phrase now and then, between guillemets or curly or
# straight quotes; the translations hold few quotes, the word lists none.
# Arabic text writes the pairs either way round: as in Latin text, or
# mirrored (the opening quote as it looks on the right).
QUOTES = [("\u00AB", "\u00BB"), ("\u00BB", "\u00AB"), ("\u201C", "\u201D"), ("\u201D", "\u201C"), ('"', '"')]
QUOTE_RATE = 1 / 40
# Quotes draw on a generator of their own: the rest of the training text
# stays as it was.
quote_rng = random.Random(8220)


def lines_of(words, rng):
    rng.shuffle(words)
    line = []
    quoted = 0   # words left before the quote closes
    for word in words:
        if quoted == 0 and quote_rng.random() < QUOTE_RATE:
            opening, closing = quote_rng.choice(QUOTES)
            word = opening + word
            quoted = quote_rng.randint(1, 4)
        line.append(word)
        if quoted > 0:
            quoted -= 1
            if quoted == 0:
                line[-1] += closing
        if rng.random() < 1 / 12:
            line[-1] += rng.choice(["\u060C", "."])
        if len(line) >= rng.randint(6, 14) and quoted == 0:
            yield " ".join(line)
            line = []
    if line:
        yield " ".join(line)


def with_marks(text, rng):
    """text with an occasional short vowel or tanween after its letters, and
    the tanween of the accusative on some of the words that end in alef."""
    out = []
    for i, c in enumerate(text):
        at_end = i + 1 == len(text) or not "\u0621" <= text[i + 1] <= "\u064A"
        if c == "\u0627" and at_end and i > 1 and "\u0621" <= text[i - 2] <= "\u064A" and rng.random() < ALEF_TANWEEN_RATE:
            out.append(c + "\u064B" if rng.random() < 0.8 else "\u064B" + c)
            continue
        out.append(c)
        if "\u0621" <= c <= "\u064A" and rng.random() < MARK_RATE:
            out.append(rng.choice(TANWEEN if at_end and rng.random() < 0.5 else SHORT_VOWELS))
    return "".join(out)


def stretched(text, rng):
    """text with tatweels in one word in three: one to three after a letter
    that joins the next."""
    words = text.split(" ")
    for w, word in enumerate(words):
        spots = [i for i in range(len(word) - 1) if word[i] in JOINS_NEXT and "\u0621" <= word[i + 1] <= "\u064A"]
        if spots and rng.random() < KASHIDA_SHARE:
            i = rng.choice(spots)
            words[w] = word[:i + 1] + "\u0640" * rng.randint(1, 3) + word[i + 1:]
    return " ".join(words)


def main():
    arguments = argparse.ArgumentParser(description="Trains the code page detection model.")
    arguments.add_argument("--hold-out", nargs=2, metavar=("PACKAGE", "TEXT_FILE"),
                           help="train without one translation package and write its messages to TEXT_FILE")
    held_out, held_file = arguments.parse_args().hold_out or (None, None)
    if held_out is not None and held_out not in TRANSLATION_PACKAGES:
        arguments.error(f"--hold-out: one of {', '.join(TRANSLATION_PACKAGES)}")
    rng = random.Random(1256)
    classes = byte_classes()
    counts = [[0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    over_counts = [[0] * CLASS_COUNT for _ in range(CLASS_COUNT)]
    mark_index = {b: i for i, b in enumerate(MARKS)}
    # By the class before (a letter's, or a mark's when marks stand together):
    # how often no harakah follows and how often each one, in vocalised text;
    # how often a tatweel follows and how often not, in stretched text; and
    # the class after a tatweel.
    no_vowel = [0] * CLASS_COUNT
    vowel_counts = [[0] * len(VOWELS) for _ in range(CLASS_COUNT)]
    no_tatweel = [0] * CLASS_COUNT
    tatweel_counts = [0] * CLASS_COUNT
    after_tatweel = [0] * CLASS_COUNT

    def count(text, marked=None):
        """The letter pairs of text (marked: the same text with stray marks
        added), and those of text over its marks."""
        data, with_stray = cp1256(text), cp1256(marked or text)
        if data is None or with_stray is None:
            return
        previous = SPACE
        for b in with_stray + b"\n":
            c = classes[b]
            counts[previous][c] += 1
            previous = c
        previous = SPACE
        for b in data + b"\n":
            if b in mark_index:
                continue
            c = classes[b]
            over_counts[previous][c] += 1
            previous = c

    def count_vowels(text, share=True):
        """Where harakat stand in text, and which (share: and how often; the
        running text's few marks say which one, not how densely)."""
        data = cp1256(text)
        if data is None:
            return
        context = SPACE
        for b in data + b"\n":
            if b in mark_index and b != TATWEEL:
                vowel_counts[context][mark_index[b]] += 1
            elif b not in mark_index and share:
                no_vowel[context] += 1
            context = classes[b]

    def count_tatweels(text):
        data = cp1256(text)
        if data is None:
            return
        context = SPACE
        for b in data + b"\n":
            if b == TATWEEL:
                tatweel_counts[context] += 1
            elif b not in mark_index:
                no_tatweel[context] += 1
                if context == classes[TATWEEL]:
                    after_tatweel[classes[b]] += 1
            context = classes[b]

    words = arabic_words()
    heads = freedict()
    for _ in range(WORD_LIST_WEIGHT):
        for line in lines_of(words + heads, rng):
            count(line, with_marks(line, rng))
    translations, held = translation_messages(held_out)
    messages = qt_messages() + translations
    for message in messages:
        count(message)
    vocalised = detect_text_sources.thesaurus_text(0)
    for line in vocalised:
        count_vowels(line)
    for message in messages:
        count_tatweels(stretched(message, rng))
        # Its tanween and shadda, which a thesaurus's headwords seldom have.
        for _ in range(RUNNING_MARK_WEIGHT):
            count_vowels(message, share=False)
    if held_file is not None:
        with open(held_file, "w", encoding="utf-8") as f:
            # One message a line. A no-break space becomes a space: Mac
            # Arabic's 0xA0 is its space, which ISO-8859-6 reads as a no-break
            # space, so text full of them is Mac Arabic as much as ISO-8859-6.
            f.writelines(m.replace("\n", " ").replace("\xa0", " ") + "\n" for m in held)

    part = word_bytes(classes)
    catalogues = catalogue_messages()
    word_counts = collections.Counter()
    for line in messages + vocalised + catalogues:
        word_counts.update(words_of(cp1256(line) or b"", part))
    lexicon = set(word_counts) - misspellings(word_counts)
    # A listed word ending in teh marbuta whose heh form the running text
    # writes is left out: a page that reads a heh as a teh marbuta makes it
    # from that word.
    heh = "\u0647".encode("cp1256")
    listed = [w for w in (cp1256(w) for w in teh_marbuta_words()) if w[:-1] + heh not in word_counts]
    lexicon = sorted(lexicon.union(listed))
    bloom = [0] * ((1 << LEXICON_BITS) // 64)
    for word in lexicon:
        for bit in bloom_positions(word):
            bloom[bit // 64] |= 1 << (bit % 64)

    # Log2 probabilities in sixteenths of a bit, with add-k smoothing.
    k = 0.5
    def log_table(table):
        rows = []
        for row in table:
            total = sum(row) + k * CLASS_COUNT
            rows.append([max(-32767, round(16 * math.log2((n + k) / total))) for n in row])
        return rows
    scores = log_table(counts)
    over_scores = log_table(over_counts)

    # The mark model: the share of each class that a harakah follows in
    # vocalised text and which one it is (add-k smoothed); the share that a
    # tatweel follows in stretched text, and what comes after a tatweel.
    vowel_share = [(sum(row) + 0.05) / (sum(row) + no + 1) for row, no in zip(vowel_counts, no_vowel)]
    tatweel_share = [(n + 0.05) / (n + no + 1) for n, no in zip(tatweel_counts, no_tatweel)]
    mark_scores = []
    for row in vowel_counts:
        total = sum(row) + k * len(VOWELS)
        mark_scores += [max(-32767, round(16 * math.log2((n + k) / total))) for n in row]
    total = sum(after_tatweel) + k * CLASS_COUNT
    after_tatweel_scores = [max(-32767, round(16 * math.log2((n + k) / total))) for n in after_tatweel]
    mark_of = [0] * 256
    for i, b in enumerate(MARKS):
        mark_of[b] = i + 1

    column = [sum(row[c] for row in counts) for c in range(CLASS_COUNT)]
    unigram = [max(-32767, round(16 * math.log2((n + k) / (sum(column) + k * CLASS_COUNT)))) for n in column]
    out = ["// Generated by scripts/train_detect_model.py from hunspell-ar, dict-freedict-ara-eng,",
           "// qt6-translations-l10n, mythes-ar, " + ", ".join(TRANSLATION_PACKAGES) + ",",
           f"// and for the lexicon the catalogues of {len(CATALOGUE_PACKAGES)} more packages and aspell-ar-large; do not edit.", ""]
    def array(comment, element, name, values, per_row, show=str):
        if comment:
            out.extend(["", comment])
        out.append(f"inline constexpr std::array<{element}, {len(values)}> {name} = {{")
        for row in range(0, len(values), per_row):
            out.append("    " + " ".join(f"{show(v)}," for v in values[row:row + per_row]))
        out.append("};")

    out.append(f"inline constexpr int ModelClassCount = {CLASS_COUNT};")
    array("// The class of each Windows-1256 byte.", "std::uint8_t", "ModelClassOf", classes, 16)
    array("// log2 P(class | previous class) in sixteenths of a bit, by previous class.", "std::int16_t",
          "ModelScores", [s for row in scores for s in row], CLASS_COUNT)
    array("// The same over the marks (harakat and tatweel skipped), for densely marked text.", "std::int16_t",
          "ModelOverMarkScores", [s for row in over_scores for s in row], CLASS_COUNT)
    array("// log2 P(class) in sixteenths of a bit: a sample's first byte, whose neighbour is unknown.",
          "std::int16_t", "ModelFirstScores", unigram, CLASS_COUNT)
    out.append("")
    out.append(f"inline constexpr int ModelVowelCount = {len(VOWELS)};")
    out.append(f"inline constexpr int ModelTatweelMark = {len(MARKS)};")
    array("// Which mark each Windows-1256 byte is, from 1 (the harakat, then the tatweel); 0 for none.",
          "std::uint8_t", "ModelMarkOf", mark_of, 16)
    array("// In fully vocalised text, the share of each class that a harakah follows.", "float",
          "ModelVowelShare", vowel_share, 8, lambda v: f"{v:.6f}f")
    array("// log2 P(harakah | class before, a harakah follows) in sixteenths of a bit, by class before.",
          "std::int16_t", "ModelVowelScores", mark_scores, len(VOWELS))
    array("// In stretched text, the share of each class that a tatweel follows.", "float",
          "ModelTatweelShare", tatweel_share, 8, lambda v: f"{v:.6f}f")
    array("// log2 P(class | after a tatweel) in sixteenths of a bit.", "std::int16_t",
          "ModelAfterTatweelScores", after_tatweel_scores, CLASS_COUNT)
    array("// Each byte's part in a word: 0 none, 1 a letter, 2 a mark.", "std::uint8_t",
          "LexiconWordPart", part, 16)
    out.append("")
    out.append(f"// The words of the running text and the thesaurus ({len(lexicon)}), a Bloom filter of {LEXICON_HASHES} hashes.")
    out.append(f"inline constexpr int LexiconBits = {LEXICON_BITS};")
    out.append(f"inline constexpr int LexiconHashes = {LEXICON_HASHES};")
    array(None, "std::uint64_t", "LexiconFilter", bloom, 4, lambda w: f"0x{w:016x}")
    with open("src/detect/DetectModel.inc", "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")
    fill = sum(bin(w).count("1") for w in bloom) / (1 << LEXICON_BITS)
    print(f"lexicon filter: {fill:.3f} of its bits set, {100 * fill ** LEXICON_HASHES:.2f} % false hits")
    print(f"{len(words)} hunspell words, {len(heads)} freedict headwords, "
          f"{len(messages)} translated messages, {len(catalogues)} catalogue messages for the lexicon, {len(vocalised)} lines of vocalised thesaurus, "
          f"{len(listed)} aspell words ending in teh marbuta, {len(lexicon)} words in the lexicon")


if __name__ == "__main__":
    main()
