#pragma once

// The text of a table alone, for naming its code page: its character
// fields and text memos, without the header's numbers or other fields.

#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelmora::dbase {

// The most bytes of a table, and of its memo file, read for its sample.
inline constexpr std::size_t TableSampleReadBytes = 1 << 20;

// Up to Limit bytes of text from the first MiB of the table open on Table
// (its header at Base), record by record: each field without its trailing
// spaces, fields apart by a space, records by a line break; then the text
// memos those records point at, as far as they lie in the first MiB of the
// memo file open on Memo (in Format), when given. Nothing past those bytes is
// read, however little text they hold. A part that cannot be read ends the
// sample there.
std::vector<std::uint8_t> TableTextSample(const FileHandle& Table, std::uint64_t Base, const TableLayout& Layout,
                                          const FileHandle* Memo, MemoFormat Format, std::size_t Limit);

} // namespace zelmora::dbase
