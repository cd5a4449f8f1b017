/*
 * Reads and checks a dBASE table's header. ProbeTable reads the fixed 32-byte prefix at Base to
 * learn the header length, then reads the whole header and hands it to ReadTableLayout.
 * ReadTableLayout accepts the header only when the version, date, descriptor count, header length
 * and field lengths agree with each other and with the file's size. PlaceFields then lays the
 * fields out after the deletion flag. ReadAt and WriteAt loop over pread and pwrite, so they never
 * move the file's offset.
 */
#include "TableLayout.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::dbase {
namespace {

// The types a field descriptor may name.
constexpr std::string_view FieldTypes = "CNFDLMBGPIYT@+OVWQ0";

std::uint16_t Little16(const std::uint8_t* p)
{
    // The bytes are read little-endian: 0x41 followed by 0x01 gives 0x0141, which is 321.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Little32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
           | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsVisualFoxPro(std::uint8_t version)
{
    return version == 0x30 || version == 0x31 || version == 0x32;
}

// Field lengths from the descriptors; a character field's length may take
// the decimals byte as its high byte (tables with text fields past 255
// bytes) when only that reading adds up to the record length.
bool PlaceFields(std::vector<Field>& fields, std::span<const std::uint8_t> descriptors, std::size_t count,
                 std::uint16_t recordLength, bool visualFoxPro)
{
    // The first pass takes each length from its length byte alone. The second pass, skipped for
    // Visual FoxPro, adds a character field's nonzero decimals byte as the high byte. Example: a
    // 301-byte record with one C field whose length byte is 44 and decimals byte is 1 sums to
    // 1+44=45 on the first pass, which fails. On the second pass it sums to 1+300=301, which is
    // accepted.
    for (const bool longText : {false, true}) {
        if (longText && visualFoxPro)
            break;
        // Starting at 1 leaves room for the deletion flag. The sum is kept in 64 bits so it cannot
        // wrap before it is compared with the 16-bit record length.
        std::uint64_t offset = 1;
        bool anyLong = false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* d = descriptors.data() + i * DescriptorSize;
            std::uint32_t length = d[16];
            if (longText && fields[i].Type == 'C' && d[17] != 0) {
                length += static_cast<std::uint32_t>(d[17]) << 8;
                anyLong = true;
            }
            fields[i].Offset = static_cast<std::uint32_t>(offset);
            fields[i].Length = length;
            offset += length;
        }
        // When no character field has a decimals byte, the second pass would only repeat the
        // first, so the search stops here.
        if (longText && !anyLong)
            break;
        if (offset == recordLength)
            return true;
    }
    return false;
}

} // namespace

bool Field::IsText(bool visualFoxPro) const
{
    // Only C fields, and V fields in Visual FoxPro, can hold text.
    if (Type != 'C' && !(visualFoxPro && Type == 'V'))
        return false;
    // Visual FoxPro's binary character fields hold bytes, not text.
    return !(visualFoxPro && (Flags & 0x04));
}

bool Field::UsesMemoFile(bool visualFoxPro) const
{
    switch (Type) {
    case 'M':
    case 'G':
    case 'P':
        return true;
    case 'B':
        return !visualFoxPro;   // a binary memo in dBASE; a double in Visual FoxPro
    case 'W':
        return visualFoxPro;
    default:
        return false;
    }
}

std::string Field::NameText() const
{
    // The name stops at the first zero byte; a name that fills all eleven bytes is taken whole.
    const auto end = std::find(Name.begin(), Name.end(), 0);
    return std::string(Name.begin(), end);
}

bool TableLayout::HasMemoFields() const
{
    return std::any_of(Fields.begin(), Fields.end(), [this](const Field& f) { return f.UsesMemoFile(VisualFoxPro); });
}

bool TableLayout::IsFoxProFamily() const
{
    return VisualFoxPro || Version == 0xF5 || Version == 0xFB;
}

bool IsKnownVersion(std::uint8_t Version)
{
    switch (Version) {
    case 0x03: case 0x83:                                   // dBASE III, with memo
    case 0x04: case 0x8B: case 0x8E: case 0x43: case 0x63: case 0xCB:   // dBASE IV
    case 0x05:                                               // dBASE 5
    case 0xF5: case 0xFB:                                    // FoxBASE, FoxPro
    case 0x30: case 0x31: case 0x32:                         // Visual FoxPro
        return true;
    default:
        return false;
    }
}

std::optional<TableLayout> ReadTableLayout(std::span<const std::uint8_t> Head, std::uint64_t FileSize)
{
    // The head must reach past the fixed prefix by at least one byte, where the first descriptor
    // or the terminator sits.
    if (Head.size() < HeaderPrefixSize + 1 || FileSize < HeaderPrefixSize + 1 || !IsKnownVersion(Head[0]))
        return std::nullopt;
    const std::uint8_t month = Head[2];
    const std::uint8_t day = Head[3];
    // A zero month or day passes; only values that no date can hold are rejected.
    if (month > 12 || day > 31)
        return std::nullopt;

    TableLayout layout;
    layout.Version = Head[0];
    layout.VisualFoxPro = IsVisualFoxPro(layout.Version);
    layout.RecordCount = Little32(Head.data() + 4);
    layout.HeaderLength = Little16(Head.data() + 8);
    layout.RecordLength = Little16(Head.data() + 10);
    // A record needs its deletion flag and at least one byte of field data, hence a minimum of 2.
    if (layout.HeaderLength > FileSize || layout.HeaderLength > Head.size() || layout.RecordLength < 2)
        return std::nullopt;

    // The descriptors run to their terminator, all inside the header.
    std::size_t count = 0;
    const std::size_t backlink = layout.VisualFoxPro ? VisualFoxProBacklinkSize : 0;
    // Each step looks at the first byte of the next 32-byte slot, and the terminator ends the
    // list. A slot that starts at or runs past HeaderLength rejects the table.
    for (;; ++count) {
        const std::size_t at = HeaderPrefixSize + count * DescriptorSize;
        if (at >= layout.HeaderLength)
            return std::nullopt;
        if (Head[at] == DescriptorEnd)
            break;
        if (at + DescriptorSize > layout.HeaderLength)
            return std::nullopt;
    }
    // Example: three fields need 32+96+1=129 bytes, or 130 with one zero pad. In Visual FoxPro
    // they need 129+263=392, with no pad allowed.
    const std::size_t exact = HeaderPrefixSize + count * DescriptorSize + 1 + backlink;
    // Some writers put one zero after the terminator.
    const bool padded = !layout.VisualFoxPro && layout.HeaderLength == exact + 1 && Head[exact] == 0;
    if (count == 0 || (layout.HeaderLength != exact && !padded))
        return std::nullopt;

    const std::span<const std::uint8_t> descriptors = Head.subspan(HeaderPrefixSize, count * DescriptorSize);
    layout.Fields.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* d = descriptors.data() + i * DescriptorSize;
        Field& field = layout.Fields[i];
        std::copy_n(d, FieldNameSize, field.Name.begin());
        field.Type = static_cast<char>(d[11]);
        field.Flags = d[18];
        // Each field needs a nonzero first name byte, a type from the list and a nonzero length
        // byte.
        if (field.Name[0] == 0 || FieldTypes.find(field.Type) == std::string_view::npos || d[16] == 0)
            return std::nullopt;
        if (layout.VisualFoxPro && field.Type == '0')
            layout.NullFlagsField = i;
    }
    if (!PlaceFields(layout.Fields, descriptors, count, layout.RecordLength, layout.VisualFoxPro))
        return std::nullopt;
    return layout;
}

std::int64_t ReadAt(const FileHandle& File, std::uint8_t* Buffer, std::size_t Count, std::uint64_t Offset,
                    FileError* Error)
{
    std::size_t done = 0;
    while (done < Count) {
        // pread leaves the file offset where it was, which ProbeTable depends on. Short reads
        // continue where they stopped, and EINTR is retried.
        const ssize_t n = ::pread(File.Fd(), Buffer + done, Count - done, static_cast<off_t>(Offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (Error)
                *Error = FileError{errno};
            return -1;
        }
        // At end of file the loop stops, and the count returned is less than Count.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool WriteAt(const FileHandle& File, const std::uint8_t* Buffer, std::size_t Count, std::uint64_t Offset,
             FileError* Error)
{
    std::size_t done = 0;
    while (done < Count) {
        // Partial writes continue from where they stopped, and EINTR is retried.
        const ssize_t n = ::pwrite(File.Fd(), Buffer + done, Count - done, static_cast<off_t>(Offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (Error)
                *Error = FileError{errno};
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<TableLayout> ProbeTable(const FileHandle& File, std::uint64_t Base)
{
    struct stat st {};
    // Only regular files are probed; anything else yields no layout.
    if (!File.IsOpen() || ::fstat(File.Fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size <= Base)
        return std::nullopt;
    std::uint8_t prefix[HeaderPrefixSize];
    if (ReadAt(File, prefix, sizeof prefix, Base) != static_cast<std::int64_t>(sizeof prefix)
        || !IsKnownVersion(prefix[0]))
        return std::nullopt;
    const std::size_t headerLength = Little16(prefix + 8);
    // The header must be longer than the prefix and fit in the file after Base. The whole header
    // is then read again from Base in a second read.
    if (headerLength <= HeaderPrefixSize || headerLength > size - Base)
        return std::nullopt;
    std::vector<std::uint8_t> head(headerLength);
    if (ReadAt(File, head.data(), head.size(), Base) != static_cast<std::int64_t>(head.size()))
        return std::nullopt;
    // The size passed on is measured from Base, so the table is checked only against the bytes
    // from its own start.
    return ReadTableLayout(head, size - Base);
}

} // namespace zelmora::dbase
