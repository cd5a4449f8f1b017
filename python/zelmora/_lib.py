"""libzelmora through ctypes: the calls the module uses, with their types."""

import ctypes
import os

_PATH = os.environ.get("ZELMORA_LIBRARY", "libzelmora.so.1")
lib = ctypes.CDLL(_PATH)

OK = 0
ERROR_SOURCE = 4
TARGET_CP1256 = 0
TARGET_UTF8 = 1


class Lost(ctypes.Structure):
    _fields_ = [("count", ctypes.c_uint64), ("first_at", ctypes.c_uint64)]


class Detection(ctypes.Structure):
    _fields_ = [
        ("page", ctypes.c_char_p),
        ("page_index", ctypes.c_size_t),
        ("confidence", ctypes.c_double),
        ("order", ctypes.c_char_p),
    ]


class CopyResult(ctypes.Structure):
    _fields_ = [
        ("is_table", ctypes.c_int),
        ("records", ctypes.c_uint64),
        ("memo_blocks", ctypes.c_uint64),
        ("memo_missing", ctypes.c_int),
        ("lost", Lost),
        ("first_lost_in_memo", ctypes.c_int),
        ("error_number", ctypes.c_int),
        ("failed_file", ctypes.c_char * 4096),
        ("memo_copy", ctypes.c_char * 4096),
    ]


def _declare(name, restype, *argtypes):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


status_text = _declare("zelmora_status_text", ctypes.c_char_p, ctypes.c_int)
version = _declare("zelmora_version", ctypes.c_char_p)
page_count = _declare("zelmora_page_count", ctypes.c_size_t)
page_name = _declare("zelmora_page_name", ctypes.c_char_p, ctypes.c_size_t)
page_lookup = _declare("zelmora_page_lookup", ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t))
page_is_byte_for_byte = _declare("zelmora_page_is_byte_for_byte", ctypes.c_int, ctypes.c_size_t)
page_char = _declare("zelmora_page_char", ctypes.c_uint32, ctypes.c_size_t, ctypes.c_uint8)
convert = _declare(
    "zelmora_convert", ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t,
    ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8)), ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(Lost))
free = _declare("zelmora_free", None, ctypes.c_void_p)
detect = _declare("zelmora_detect", ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Detection))
convert_file = _declare(
    "zelmora_convert_file", ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int,
    ctypes.POINTER(CopyResult))
