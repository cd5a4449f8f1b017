#!/usr/bin/env python3
"""Measures --order visual and --order auto of zelmora-convert on Arabic text
held out of every choice made in the code: the test part of the Arabic Debian
Administrator's Handbook (prose with Latin words, numbers, brackets and
quotes) and of the odd entries of the vocalised thesaurus (marks on every
letter), as split by scripts/detect_text_sources.py. --tune measures the
tuning part instead (the thresholds of the order detection were chosen there).

GNU FriBidi (fribidi --nopad --nobreak --rtl) is the independent layout: it
turns each logical line into display order, which is stored two ways, as
IBM864 shaped forms (the text cut to what IBM864 holds) and as plain
Windows-1256 letters. A line converted with --order visual is right when
FriBidi lays it out as exactly the stored line (compared letter for letter:
IBM864 has fewer shapes than FriBidi writes). --order auto is measured on
files cut from consecutive lines: a visual file must come out right, a
logical one unchanged.

  python3 scripts/eval_order.py build/bin/zelmora-convert [--tune]
"""
import os
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import detect_text_sources  # noqa: E402


def is_form(c):
    return 0xFB50 <= ord(c) <= 0xFDFF or 0xFE70 <= ord(c) <= 0xFEFC


def letters_as_shown(text):
    """A display-order line as letters, still in display order: each form as
    its letter, a lam-alef ligature as alef then lam (shown right to left)."""
    out = []
    for c in text:
        if is_form(c):
            folded = unicodedata.normalize("NFKC", c)
            out.append(folded[::-1] if len(folded) == 2 else folded)
        else:
            out.append(c)
    return "".join(out)


def fribidi(lines):
    result = subprocess.run(["fribidi", "--nopad", "--nobreak", "--rtl"], input="\n".join(lines) + "\n",
                            capture_output=True, text=True, check=True)
    # FriBidi pads a ligature with U+FEFF to keep the length: not a character of the line.
    return [line.replace("\ufeff", "") for line in result.stdout.split("\n")[:len(lines)]]


def ibm864_forms():
    """Each presentation form FriBidi writes -> an IBM864 byte for the same
    letter, the closest form the page has (it writes a medial form as the
    initial one, many final forms as the isolated one)."""
    table = {}
    for code in list(range(0xFE70, 0xFEFD)):
        c = chr(code)
        name = unicodedata.name(c, "")
        if not name:
            continue
        base, form = name.rsplit(" ", 2)[:2]
        nearest = {"MEDIAL": ["INITIAL"], "FINAL": ["ISOLATED"], "INITIAL": ["ISOLATED"], "ISOLATED": ["FINAL"]}
        for form in [form] + nearest.get(form, []) + ["ISOLATED", "INITIAL", "FINAL", "MEDIAL"]:
            try:
                table[c] = unicodedata.lookup(f"{base} {form} FORM").encode("cp864")
                break
            except (KeyError, UnicodeEncodeError):
                continue
    return table


FORMS864 = ibm864_forms()


def to_ibm864(visual):
    out = bytearray()
    for c in visual:
        if c in FORMS864:
            out += FORMS864[c]
        else:
            out += c.encode("cp864")   # fails for what the page cannot hold
    return bytes(out)


def ibm864_can_hold(c):
    if c.isascii():
        return c != "%" and (c.isprintable())
    if "\u0621" <= c <= "\u064A":
        return any(unicodedata.normalize("NFKC", f) == c for f in FORMS864) or c in "\u0621"
    try:
        c.encode("cp864")
        return True
    except UnicodeEncodeError:
        return False


def cp1256_can_hold(c):
    try:
        c.encode("cp1256")
        return c.isprintable()
    except UnicodeEncodeError:
        return False


def convert(binary, page, order, data_list, folder):
    """Converts each data into UTF-8 with -f page --order order; the outputs as text."""
    names = []
    for i, data in enumerate(data_list):
        name = os.path.join(folder, f"in{i}.txt")
        with open(name, "wb") as f:
            f.write(data)
        names.append(name)
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
    subprocess.run([binary, "-f", page, "-t", "utf-8", "--order", order, "-d", out] + names,
                   check=False, stderr=subprocess.DEVNULL)
    texts = []
    for name in names:
        with open(os.path.join(out, os.path.basename(name)), "rb") as f:
            texts.append(f.read().decode("utf-8"))
    return texts


def variants(lines):
    """(page, stored bytes of each line, the stored line as letters shown, the logical line)."""
    result = {}
    for page, holds in (("IBM864", ibm864_can_hold), ("WINDOWS", cp1256_can_hold)):
        logical = [" ".join("".join(c for c in line if holds(c)).split()) for line in lines]
        logical = [line for line in logical if line]
        shown = fribidi(logical)
        stored, kept_logical, kept_shown = [], [], []
        for line, visual in zip(logical, shown):
            try:
                data = to_ibm864(visual) if page == "IBM864" else letters_as_shown(visual).encode("cp1256")
            except UnicodeEncodeError:
                continue
            stored.append(data)
            kept_logical.append(line)
            kept_shown.append(letters_as_shown(visual))
        result[page] = (stored, kept_shown, kept_logical)
    return result


def right_lines(outputs, shown):
    laid = fribidi(outputs)
    return [letters_as_shown(a) == b for a, b in zip(laid, shown)]


def logical_ibm864(lines):
    """Logical lines as a DOS program wrote them in IBM864: each letter in the
    form FriBidi gives it, kept in reading order (through its
    logical-to-visual map; a ligature stands where its alef stood)."""
    result = subprocess.run(["fribidi", "--nopad", "--nobreak", "--rtl", "--ltov"], input="\n".join(lines) + "\n",
                            capture_output=True, text=True, check=True)
    out_lines = result.stdout.split("\n")
    shaped = []
    for k, line in enumerate(lines):
        visual = out_lines[2 * k]
        where = [int(x) for x in out_lines[2 * k + 1].split()]
        chars = []
        for i, c in enumerate(line):
            shown = visual[where[i]] if i < len(where) and where[i] < len(visual) else c
            if shown == "\ufeff":
                continue
            chars.append(shown if is_form(shown) else c)
        shaped.append(to_ibm864("".join(chars)))
    return shaped


def reversed_keeping_marks(text):
    clusters = []
    for c in text:
        if clusters and unicodedata.category(c) == "Mn":
            clusters[-1] += c
        else:
            clusters.append(c)
    return "".join(reversed(clusters))


def main():
    binary = sys.argv[1]
    part = "tune" if "--tune" in sys.argv else "test"
    genres = {
        "handbook": detect_text_sources.handbook_paragraphs(part),
        "thesaurus": [e for i, e in enumerate(detect_text_sources.thesaurus_entries())
                      if i % 2 == 1 and detect_text_sources.part_of(e) == part],
    }
    print(f"part: {part}")
    with tempfile.TemporaryDirectory() as folder:
        for genre, lines in genres.items():
            for page, (stored, shown, logical) in variants(lines).items():
                # --order visual, all lines as one file
                out = convert(binary, page, "visual", [b"\n".join(stored) + b"\n"], folder)[0].split("\n")[:len(stored)]
                ok = right_lines(out, shown)
                print(f"visual {genre:9} {page:7} {sum(ok)}/{len(ok)} lines right ({100.0 * sum(ok) / len(ok):.2f} %)")
                # --order auto on files of consecutive lines
                logical_stored = logical_ibm864(logical) if page == "IBM864" else [t.encode("cp1256") for t in logical]
                for size in (200, 1024):
                    visual_files, logical_files, expected_logical = [], [], []
                    i = 0
                    while i < len(stored) and len(visual_files) < 400:
                        data, text = b"", []
                        j = i
                        while j < len(stored) and len(data) < size:
                            data += stored[j] + b"\n"
                            text.append(logical[j])
                            j += 1
                        if len(data) < size:
                            break
                        visual_files.append((data[:size], shown[i:j]))
                        logical_data = b"\n".join(logical_stored[i:j]) + b"\n"
                        logical_files.append(logical_data[:size])
                        i = j
                    outs = convert(binary, page, "auto", [d for d, _ in visual_files], folder)
                    right = 0
                    codec = "cp864" if page == "IBM864" else "cp1256"
                    for out_text, (data, _) in zip(outs, visual_files):
                        # The file may end inside a line: that line is stored as it was cut.
                        expected = [letters_as_shown(line) for line in data.decode(codec).split("\n")]
                        got = out_text.split("\n")
                        if len(got) == len(expected) and all(right_lines(got, expected)):
                            right += 1
                    plain = convert(binary, page, "logical", logical_files, folder)
                    auto = convert(binary, page, "auto", logical_files, folder)
                    kept = sum(a == b for a, b in zip(plain, auto))
                    print(f"auto   {genre:9} {page:7} {size:5} B: visual files right {right}/{len(visual_files)}"
                          f" ({100.0 * right / max(1, len(visual_files)):.2f} %), logical files unchanged"
                          f" {kept}/{len(logical_files)}")


if __name__ == "__main__":
    main()
