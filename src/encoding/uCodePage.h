#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmora {

// Index of a code page: the position of its name in the code page list.
// 0 converts nothing; 1..7 select a table; anything else converts nothing.
using CodePageIndex = std::int32_t;

// 256 signed entries indexed by a source byte. An entry greater than zero is
// the replacement byte; zero or below leaves the byte as it is.
using CodePageTable = std::array<std::int32_t, 256>;

// A table reduced to a plain byte map (identity where the table keeps a byte).
// Converts with one load per byte and no branch.
using ByteMap = std::array<std::uint8_t, 256>;

inline constexpr std::size_t CodePageCount = 8;
inline constexpr std::array<std::string_view, CodePageCount> CodePageNames = {
    "WINDOWS", "NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD",
};

// Fills Table for CodePage: every entry -1, then that code page's entries.
void BuildCodePageTable(CodePageIndex CodePage, CodePageTable& Table);

// Converts the first Count bytes of Buffer in place. Each byte is looked up
// once by its value before conversion; replacements are never looked up again.
void ConvertBytes(const CodePageTable& Table, std::uint8_t* Buffer, std::int32_t Count);

ByteMap MakeByteMap(const CodePageTable& Table);
void ConvertBytes(const ByteMap& Map, std::uint8_t* Buffer, std::size_t Count);

// "nafitha", "NAFITHA" or "1" give 1; an unknown name gives nothing.
std::optional<CodePageIndex> CodePageFromName(std::string_view name);

// "WINDOWS, NAFITHA, ..." for messages.
std::string CodePageNameList();

} // namespace zelmora
