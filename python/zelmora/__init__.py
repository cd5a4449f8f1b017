"""Zelmora: legacy Arabic code pages (NAFITHA, SAKHR, ADOS, IBM, APTEC,
ASMO406, AWORD, and the standard ones) into Windows-1256 or UTF-8, over
libzelmora.

Importing the module registers a codec for each vendor page, so
b.decode("nafitha") and open(path, encoding="nafitha") work.
"""

import collections
import ctypes
import os

from . import _lib
from . import codec as _codec  # registers the codecs

__all__ = ["ZelmoraError", "Detection", "TableCopy", "pages", "convert", "detect", "convert_table"]
__version__ = _lib.version().decode()

VENDOR_PAGES = _codec.VENDOR_PAGES

Detection = collections.namedtuple("Detection", "page confidence order")
Detection.__doc__ = """A sample's page, the confidence from 0 to 1, and its order ("logical")."""

TableCopy = collections.namedtuple(
    "TableCopy", "dest memo_copy is_table records lost first_lost_at memo_missing")


class ZelmoraError(OSError):
    """A failure of libzelmora: the status, its text, and the file it is about."""

    def __init__(self, status, message, filename=None, error_number=0):
        if error_number:
            message = f"{message}: {os.strerror(error_number)}"
        super().__init__(error_number or None, message, filename)
        self.status = status

    def __str__(self):
        # "the source cannot be read: No such file or directory: 'x.dbf'"
        return self.strerror if self.filename is None else f"{self.strerror}: {self.filename!r}"


def pages():
    """Every page the library reads, by name."""
    return [_lib.page_name(i).decode() for i in range(_lib.page_count())]


def _target(to):
    key = to.lower().replace("-", "").replace("_", "")
    if key == "utf8":
        return _lib.TARGET_UTF8
    if key in ("cp1256", "windows1256"):
        return _lib.TARGET_CP1256
    raise ValueError(f"target must be 'utf-8' or 'cp1256', not {to!r}")


def _check(status, filename=None, error_number=0):
    if status != _lib.OK:
        raise ZelmoraError(status, _lib.status_text(status).decode(), filename, error_number)


def convert(data, page, to="utf-8"):
    """Converts bytes from page into UTF-8 or Windows-1256 bytes."""
    data = bytes(data)
    out = ctypes.POINTER(ctypes.c_uint8)()
    size = ctypes.c_size_t()
    _check(_lib.convert(page.encode(), _target(to), data, len(data), ctypes.byref(out), ctypes.byref(size), None))
    try:
        return ctypes.string_at(out, size.value)
    finally:
        _lib.free(out)


def detect(data):
    """The page of a sample (the first MiB of a file is plenty)."""
    data = bytes(data)
    found = _lib.Detection()
    _check(_lib.detect(data, len(data), ctypes.byref(found)))
    return Detection(found.page.decode(), found.confidence, found.order.decode())


def convert_table(path, out_dir, page, to="cp1256"):
    """Writes the converted copy of the file at path into out_dir under its
    own name: a dBASE table keeps its structure and its memo file goes along.
    Returns a TableCopy; raises ZelmoraError naming the file that failed."""
    path = os.fspath(path)
    dest = os.path.join(os.fspath(out_dir), os.path.basename(path))
    result = _lib.CopyResult()
    status = _lib.convert_file(os.fsencode(path), os.fsencode(dest), page.encode(), _target(to),
                               ctypes.byref(result))
    if status != _lib.OK:
        failed = os.fsdecode(result.failed_file) if result.failed_file else None
        if not failed:
            failed = path if status == _lib.ERROR_SOURCE else dest
        _check(status, failed, result.error_number)
    return TableCopy(dest, os.fsdecode(result.memo_copy) or None, bool(result.is_table), result.records,
                     result.lost.count, result.lost.first_at if result.lost.count else None,
                     bool(result.memo_missing))
