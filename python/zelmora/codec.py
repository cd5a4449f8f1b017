"""Python codecs for the seven vendor pages: b.decode("nafitha"),
open(path, encoding="nafitha"), pandas.read_csv(path, encoding="nafitha").

Decoding only: each page writes one letter with several bytes (its shaped
forms), so encoding a letter back has no single answer. The decoding table
of each page comes from libzelmora; Python's charmap codec applies it."""

import codecs

from . import _lib

VENDOR_PAGES = ("NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD")


def decoding_table(page):
    """The 256 characters of a vendor page's bytes, as one string."""
    index = _index(page)
    return "".join(chr(_lib.page_char(index, b)) for b in range(256))


def _index(page):
    index = _lib.ctypes.c_size_t()
    if _lib.page_lookup(page.encode("ascii"), _lib.ctypes.byref(index)) != _lib.OK:
        raise LookupError(f"unknown code page: {page}")
    return index.value


def _codec_info(page):
    table = decoding_table(page)
    name = page.lower()

    def decode(data, errors="strict"):
        return codecs.charmap_decode(data, errors, table)

    def encode(text, errors="strict"):
        raise UnicodeEncodeError(
            name, str(text), 0, len(text),
            f"{page} is decoded only: its shaped forms give one letter several bytes")

    class IncrementalDecoder(codecs.IncrementalDecoder):
        def decode(self, data, final=False):
            return codecs.charmap_decode(data, self.errors, table)[0]

    class IncrementalEncoder(codecs.IncrementalEncoder):
        def encode(self, text, final=False):
            return encode(text, self.errors)[0]

    class StreamReader(codecs.StreamReader):
        def decode(self, data, errors="strict"):
            return codecs.charmap_decode(data, errors, table)

    class StreamWriter(codecs.StreamWriter):
        def encode(self, text, errors="strict"):
            return encode(text, errors)

    return codecs.CodecInfo(
        name=name, encode=encode, decode=decode,
        incrementalencoder=IncrementalEncoder, incrementaldecoder=IncrementalDecoder,
        streamreader=StreamReader, streamwriter=StreamWriter)


_cache = {}


def search(name):
    """The codec for a vendor page's name in any case ("nafitha", "ASMO406")."""
    page = name.upper().replace("_", "").replace("-", "")
    if page not in VENDOR_PAGES:
        return None
    if page not in _cache:
        _cache[page] = _codec_info(page)
    return _cache[page]


codecs.register(search)
