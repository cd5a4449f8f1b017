#pragma once

// The layout of a dBASE table (dBASE III/IV/5, Clipper, FoxBASE, FoxPro and
// Visual FoxPro), read from its header and proved against the file's size.

#include "uFileRourtin.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelmora::dbase {

// The header fields and descriptors that place the bytes of a record.
inline constexpr std::size_t HeaderPrefixSize = 32;
inline constexpr std::size_t DescriptorSize = 32;
inline constexpr std::size_t VisualFoxProBacklinkSize = 263;
inline constexpr std::size_t LanguageDriverOffset = 29;
inline constexpr std::uint8_t Windows1256Driver = 0x7E;
inline constexpr std::uint8_t DescriptorEnd = 0x0D;
inline constexpr std::size_t FieldNameSize = 11;

struct Field {
    std::array<std::uint8_t, FieldNameSize> Name{};   // as stored, zero-padded
    char Type = 'C';
    std::uint32_t Offset = 0;   // in the record, after the deletion flag
    std::uint32_t Length = 0;   // a character field past 255 bytes keeps the high byte where numbers keep decimals
    std::uint8_t Flags = 0;     // Visual FoxPro: 0x02 may be null, 0x04 binary

    // Text in the table's page: converted.
    bool IsText(bool visualFoxPro) const;
    // A pointer into the memo file to a text memo.
    bool IsTextMemo() const { return Type == 'M'; }
    // Any pointer into the memo file (text, pictures, objects, blobs).
    bool UsesMemoFile(bool visualFoxPro) const;
    std::string NameText() const;
};

enum class MemoFormat { None, Dbase3, Dbase4, FoxPro };

struct TableLayout {
    std::uint8_t Version = 0;
    std::uint32_t RecordCount = 0;
    std::uint16_t HeaderLength = 0;
    std::uint16_t RecordLength = 0;
    std::vector<Field> Fields;
    bool VisualFoxPro = false;
    // Visual FoxPro's hidden _NullFlags field, when the table has one.
    std::optional<std::size_t> NullFlagsField;

    // Where the records end by the header's count.
    std::uint64_t RecordsEnd() const
    {
        return HeaderLength + static_cast<std::uint64_t>(RecordCount) * RecordLength;
    }
    bool HasMemoFields() const;
    bool IsFoxProFamily() const;
};

// The version bytes of the tables recognised.
bool IsKnownVersion(std::uint8_t Version);

// The layout of the table whose first bytes are Head (at least the whole
// header, or all of a shorter file) in a file of FileSize bytes; nothing
// unless the bytes prove a table: a known version byte, a date that can be
// one, a header length matching the field descriptors and their terminator
// (with Visual FoxPro's backlink area), well-formed field descriptors, a
// record length of one plus the field lengths, and a file holding at least
// the header. Records missing at the end do not disprove a table: it is
// short, and that is reported when it is converted.
std::optional<TableLayout> ReadTableLayout(std::span<const std::uint8_t> Head, std::uint64_t FileSize);

// Reads the header of the regular file open on File from offset Base (the
// file's current position for a redirected standard input) without moving
// it; nothing when it is no table or cannot be read.
std::optional<TableLayout> ProbeTable(const FileHandle& File, std::uint64_t Base = 0);

// Reads Count bytes at Offset; the number read, -1 on failure.
std::int64_t ReadAt(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, std::uint64_t Offset,
                    FileError* Error = nullptr);
bool WriteAt(const FileHandle& File, const std::uint8_t* Buffer, std::size_t Count, std::uint64_t Offset,
             FileError* Error = nullptr);

} // namespace zelmora::dbase
