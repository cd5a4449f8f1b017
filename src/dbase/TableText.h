#pragma once

// The text of a table alone, for naming its code page: its character
// fields and text memos, without the header's numbers or other fields.

#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::dbase {

// Up to Limit bytes of text from the table open on Table (its header at
// Base), record by record: each field without its trailing spaces, fields
// apart by a space, records by a line break; then the text memos of
// MemoPath when given. A part that cannot be read ends the sample there.
std::vector<std::uint8_t> TableTextSample(const FileHandle& Table, std::uint64_t Base, const TableLayout& Layout,
                                          const std::optional<std::string>& MemoPath, std::size_t Limit);

} // namespace zelmora::dbase
