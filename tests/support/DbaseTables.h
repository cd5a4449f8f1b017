#pragma once

// dBASE tables and memo files made by the tests, and what two real readers
// (dbfread in Python, GDAL's ogrinfo) see in them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora::testing::dbf {

using Bytes = std::vector<std::uint8_t>;
using Map = std::array<std::uint8_t, 256>;

struct FieldSpec {
    Bytes Name;
    char Type = 'C';
    std::uint8_t Length = 10;
    std::uint8_t Decimals = 0;
    std::uint8_t Flags = 0;
};

struct Record {
    bool Deleted = false;
    std::vector<Bytes> Values;   // one per field, each its field's length
};

Bytes Of(std::string_view text);
// Text left-aligned among spaces; a number or memo block right-aligned
// (a block of 0 is blank, no memo).
Bytes Text(const Bytes& text, std::size_t length);
Bytes Text(std::string_view text, std::size_t length);
Bytes Number(long long value, std::size_t length);
Bytes Block10(std::uint32_t block);
Bytes Block4(std::uint32_t block);   // Visual FoxPro's binary pointer

// The header (dated 2024-06-15, language driver 0x57) with its descriptors,
// the records and, when EndMark, the 0x1A after them. Visual FoxPro
// versions get the 263-byte backlink area.
Bytes MakeTable(std::uint8_t Version, const std::vector<FieldSpec>& Fields, const std::vector<Record>& Records,
                bool EndMark = true);

class MemoMaker {
public:
    enum class Kind { Dbase3, Dbase4, FoxPro };
    explicit MemoMaker(Kind kind, std::uint32_t blockSize = 0);   // 0: 512, or 64 for FoxPro
    // Appends a memo (for FoxPro of the given block type) and returns its block.
    std::uint32_t Add(const Bytes& text, std::uint32_t foxType = 1);
    Bytes File() const;

private:
    Kind kind_;
    std::uint32_t blockSize_;
    Bytes body_;   // the blocks after the 512-byte header
};

// dbfread's view of a table, one line per record and per field, every text
// as the hex of its bytes: Original reads the text as Latin-1 (its bytes
// as they are), otherwise in the code page the table's language driver
// names. Fails the test when the reader fails.
std::string DbfreadDump(const std::filesystem::path& Table, bool Original);
// What DbfreadDump of the converted table should be, from the original's:
// field names with bytes of 0x80 and above and the texts of character and
// memo fields through Map, everything else the same.
std::string ConvertedDbfreadDump(const std::string& Original, const Map& Map);

// ogrinfo's view of the records, no recoding, layer names left out.
std::string OgrinfoDump(const std::filesystem::path& Table);
// The same for the converted table: the fields named in TextFields (their
// original names) and field names with bytes of 0x80 and above through Map.
std::string ConvertedOgrinfoDump(const std::string& Original, const Map& Map, const std::set<Bytes>& TextFields);

// Runs a shell command; its standard output, and its status in Status.
std::string RunCommand(const std::string& Command, int& Status);

} // namespace zelmora::testing::dbf
