"""The installed zelmora module against zelmora-convert's bytes on the same
input. ZELMORA_CONVERT names the command line to compare with (default:
zelmora-convert on PATH).

    ZELMORA_CONVERT=build/bin/zelmora-convert python3 -m unittest discover -s python/tests
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import zelmora

CLI = os.environ.get("ZELMORA_CONVERT") or shutil.which("zelmora-convert")
HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_TABLE = os.path.join(HERE, "..", "..", "tests", "package", "make_table.py")

# Every byte, in every order that matters for a byte map.
ALL_BYTES = bytes(range(256)) * 4 + bytes(range(255, -1, -1))


def cli(*args, data=None):
    return subprocess.run([CLI, *args], input=data, capture_output=True, check=False)


class Codecs(unittest.TestCase):
    def test_each_vendor_page_decodes_as_the_command_line_converts(self):
        for page in zelmora.VENDOR_PAGES:
            for name in (page, page.lower()):
                with self.subTest(page=name):
                    expected = cli("-f", page, "-t", "utf-8", data=ALL_BYTES).stdout.decode("utf-8")
                    self.assertEqual(ALL_BYTES.decode(name), expected)
                    self.assertEqual(zelmora.convert(ALL_BYTES, page, "utf-8").decode("utf-8"), expected)
                    self.assertEqual(zelmora.convert(ALL_BYTES, page, "cp1256"), cli("-f", page, data=ALL_BYTES).stdout)

    def test_open_reads_a_file_in_a_vendor_page_line_by_line(self):
        text = b"\xF4\xE0\xAB\xAC 1\r\n\xAC\xE0\xF4 2\r\n"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "letters.txt")
            with open(path, "wb") as f:
                f.write(text)
            with open(path, encoding="nafitha", newline="") as f:
                lines = f.readlines()
        expected = cli("-f", "NAFITHA", "-t", "utf-8", data=text).stdout.decode("utf-8")
        self.assertEqual("".join(lines), expected)
        self.assertEqual(lines[0], "كتاب 1\r\n")

    def test_pandas_reads_a_csv_in_a_vendor_page(self):
        import pandas

        csv = b"\xF4\xE0\xAB\xAC,count\r\n\xAC\xE0\xF4,2\r\n\xC0\xC4\xC8,3\r\n"
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "books.csv")
            with open(path, "wb") as f:
                f.write(csv)
            frame = pandas.read_csv(path, encoding="nafitha")
            converted = os.path.join(folder, "books.utf8.csv")
            with open(converted, "wb") as f:
                f.write(cli("-f", "NAFITHA", "-t", "utf-8", path).stdout)
            expected = pandas.read_csv(converted, encoding="utf-8")
        self.assertEqual(list(frame.columns), ["كتاب", "count"])
        self.assertTrue(frame.equals(expected))

    def test_encoding_into_a_vendor_page_is_refused(self):
        with self.assertRaises(UnicodeEncodeError) as raised:
            "كتاب".encode("nafitha")
        self.assertIn("decoded only", str(raised.exception))

    def test_other_names_are_left_to_other_codecs(self):
        self.assertEqual("ك".encode("cp1256"), b"\xdf")
        with self.assertRaises(LookupError):
            b"a".decode("nafitha2")


class Library(unittest.TestCase):
    def test_the_installed_module_is_used(self):
        if os.environ.get("ZELMORA_LIBRARY"):
            self.skipTest("a library named by ZELMORA_LIBRARY")
        self.assertTrue(zelmora.__file__.startswith("/usr/lib/python3/"), zelmora.__file__)

    def test_pages(self):
        self.assertEqual(zelmora.pages(), cli("--list").stdout.decode().split()[1::2])

    def test_convert_a_standard_page_and_its_errors(self):
        data = "كتاب".encode() + b"\xff"
        self.assertEqual(zelmora.convert(data, "UTF-8", "utf-8"), cli("-f", "utf-8", "-t", "utf-8", data=data).stdout)
        with self.assertRaises(ValueError):
            zelmora.convert(data, "UTF-8", "latin-1")
        with self.assertRaises(zelmora.ZelmoraError) as raised:
            zelmora.convert(data, "EBCDIC")
        self.assertEqual(str(raised.exception), "no code page of that name")

    def test_detect_agrees_with_the_command_line(self):
        samples = [b"\xF4\xE0\xAB\xAC 1\r\n" * 20, "كتاب الأدب".encode() * 10, "كتاب".encode("utf-16"), b"plain"]
        with tempfile.TemporaryDirectory() as folder:
            for i, sample in enumerate(samples):
                path = os.path.join(folder, f"{i}.txt")
                with open(path, "wb") as f:
                    f.write(sample)
                page, confidence, _ = cli("--detect", path).stdout.decode().split("\t")
                found = zelmora.detect(sample)
                self.assertEqual((found.page, f"{found.confidence:.2f}", found.order), (page, confidence, "logical"))


class Tables(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.source = os.path.join(self.folder.name, "source")
        os.mkdir(self.source)
        subprocess.run([sys.executable, MAKE_TABLE, self.source], check=True)

    def test_a_table_and_its_memo_file_as_the_command_line_writes_them(self):
        ours = os.path.join(self.folder.name, "ours")
        theirs = os.path.join(self.folder.name, "theirs")
        os.mkdir(ours)
        os.mkdir(theirs)
        copy = zelmora.convert_table(os.path.join(self.source, "books.dbf"), ours, "nafitha")
        self.assertEqual(cli("-f", "NAFITHA", "-d", theirs, os.path.join(self.source, "books.dbf")).returncode, 0)
        self.assertTrue(copy.is_table)
        self.assertEqual((copy.records, copy.lost), (2, 0))
        self.assertEqual(copy.memo_copy, os.path.join(ours, "books.dbt"))
        for name in ("books.dbf", "books.dbt"):
            with open(os.path.join(ours, name), "rb") as a, open(os.path.join(theirs, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_failures_name_the_file(self):
        missing = os.path.join(self.source, "missing.dbf")
        with self.assertRaises(zelmora.ZelmoraError) as raised:
            zelmora.convert_table(missing, self.folder.name, "NAFITHA")
        self.assertEqual(raised.exception.filename, missing)
        self.assertEqual(str(raised.exception), f"the source cannot be read: No such file or directory: {missing!r}")

        nowhere = os.path.join(self.folder.name, "no-such-folder")
        with self.assertRaises(zelmora.ZelmoraError) as raised:
            zelmora.convert_table(os.path.join(self.source, "books.dbf"), nowhere, "NAFITHA")
        self.assertEqual(raised.exception.filename, os.path.join(nowhere, "books.dbf"))

        with self.assertRaises(zelmora.ZelmoraError) as raised:
            zelmora.convert_table(os.path.join(self.source, "books.dbf"), self.folder.name, "UTF-8")
        self.assertIn("single-byte page", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
