/*
 * Builds the bytes of dBASE and FoxPro tables and memo files for tests, runs two outside readers
 * (Python's dbfread and GDAL's ogrinfo) over written tables, and turns a dump of an original table
 * into the dump its converted copy should give. A test fills fields with Text, Number, Block10 or
 * Block4 and passes them to MakeTable. Memo blocks come from MemoMaker: each Add returns the block
 * number a record field should hold, and File emits the header plus every block added so far, so
 * File is called after the last Add. The Converted functions map bytes through a 256-entry Map one
 * byte at a time.
 */
#include "DbaseTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <sys/wait.h>

namespace zelmora::testing::dbf {
namespace {

// Little-endian, low two bytes only: 0x1234 is stored as 34 12 and bits above 16 are dropped.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Big-endian, as the FoxPro memo layout below needs: 0x40 is stored as 00 00 00 40.
void PutBig32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}

// Two lowercase digits per byte, high nibble first, so {0x0A, 0xFF} gives "0aff"; FromHex reads
// the same form.
std::string Hex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    // Reads digit pairs; an odd trailing digit is ignored because a pair needs i + 1 within the
    // string, and std::stoi throws on a pair that is not hex.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// The bytes come by value, so the caller's vector keeps its bytes while each copy becomes map[b].
Bytes Through(const Map& map, Bytes bytes)
{
    for (auto& b : bytes)
        b = map[b];
    return bytes;
}

// Decides whether a field name is mapped at all, so names that are all ASCII stay as they are even
// if Map moves ASCII bytes.
bool HasHigh(const Bytes& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; });
}

// Prints each record ("R" or "D" for deleted, in file order) and its
// fields: name hex, type, and s:<text hex>, b:<bytes hex> or v:<value>.
constexpr const char* DumpScript = R"PY(
import sys, dbfread
from dbfread.field_parser import FieldParser
class Parser(FieldParser):
    def parseV(self, field, data):
        return self.parseC(field, data)
    def parseQ(self, field, data):
        return data
path, original = sys.argv[1], sys.argv[2] == '1'
enc = 'latin-1' if original else None
table = dbfread.DBF(path, encoding=enc, parserclass=Parser, load=True)
codec = 'latin-1' if original else table.encoding
rows = [(r, 'R') for r in table.records] + [(r, 'D') for r in table.deleted]
out = []
for record, mark in rows:
    out.append(mark)
    for field in table.fields:
        value = record[field.name]
        if isinstance(value, str):
            text = 's:' + value.encode(codec).hex()
        elif isinstance(value, bytes):
            text = 'b:' + value.hex()
        else:
            text = 'v:' + repr(value)
        out.append('F\t%s\t%s\t%s' % (field.name.encode(codec).hex(), field.type, text))
print('enc ' + codec)
print('\n'.join(out))
)PY";

} // namespace

Bytes Of(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// Pads with spaces or cuts to length: ("ab", 4) gives "ab  ", ("abcdef", 4) gives "abcd".
Bytes Text(const Bytes& text, std::size_t length)
{
    Bytes field(length, ' ');
    std::copy_n(text.begin(), std::min(length, text.size()), field.begin());
    return field;
}

Bytes Text(std::string_view text, std::size_t length)
{
    return Text(Of(text), length);
}

// Right-aligned decimal digits with any minus sign: (42, 5) gives "   42".
Bytes Number(long long value, std::size_t length)
{
    const std::string digits = std::to_string(value);
    Bytes field(length, ' ');
    std::copy(digits.begin(), digits.end(), field.end() - static_cast<std::ptrdiff_t>(digits.size()));
    return field;
}

Bytes Block10(std::uint32_t block)
{
    return block == 0 ? Bytes(10, ' ') : Number(block, 10);
}

// Little-endian four bytes, so block 9 becomes 09 00 00 00.
Bytes Block4(std::uint32_t block)
{
    Bytes field(4);
    Put32(field, 0, block);
    return field;
}

Bytes MakeTable(std::uint8_t Version, const std::vector<FieldSpec>& Fields, const std::vector<Record>& Records,
                bool EndMark)
{
    // Only versions 0x30 to 0x32 get field displacements in their descriptors and the 263 zero
    // bytes after the terminator.
    const bool vfp = Version == 0x30 || Version == 0x31 || Version == 0x32;
    // The 32-byte main header, 32 per descriptor, the 0x0D byte, and the extra area: two fields
    // give 97 bytes, or 360 for those versions.
    const std::size_t headerLength = 32 + 32 * Fields.size() + 1 + (vfp ? 263 : 0);
    // One byte for the deletion flag, then each field's length: fields of 10 and 5 give 16.
    std::size_t recordLength = 1;
    for (const FieldSpec& f : Fields)
        recordLength += f.Length;
    Bytes table(headerLength, 0);
    table[0] = Version;
    table[1] = 124;
    table[2] = 6;
    table[3] = 15;
    // Count at 4 as 32 bits; header and record lengths at 8 and 10 as 16 bits.
    Put32(table, 4, static_cast<std::uint32_t>(Records.size()));
    Put16(table, 8, static_cast<std::uint32_t>(headerLength));
    Put16(table, 10, static_cast<std::uint32_t>(recordLength));
    table[29] = 0x57;
    // Displacements start at 1 because the deletion flag comes first in each record.
    std::size_t offset = 1;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        const FieldSpec& f = Fields[i];
        const std::size_t at = 32 + 32 * i;
        // At most 10 name bytes; the zero-filled header leaves the byte after them zero.
        std::copy_n(f.Name.begin(), std::min<std::size_t>(10, f.Name.size()), table.begin() + static_cast<std::ptrdiff_t>(at));
        table[at + 11] = static_cast<std::uint8_t>(f.Type);
        if (vfp)
            Put32(table, at + 12, static_cast<std::uint32_t>(offset));
        table[at + 16] = f.Length;
        table[at + 17] = f.Decimals;
        table[at + 18] = f.Flags;
        offset += f.Length;
    }
    // For the versions with the extra area, its zero bytes follow this terminator.
    table[32 + 32 * Fields.size()] = 0x0D;
    for (const Record& r : Records) {
        table.push_back(r.Deleted ? '*' : ' ');
        for (std::size_t i = 0; i < Fields.size(); ++i) {
            // A missing value becomes blanks; each value is cut or space-padded to its field's
            // length so records match the record length written above.
            Bytes value = i < r.Values.size() ? r.Values[i] : Bytes();
            value.resize(Fields[i].Length, ' ');
            table.insert(table.end(), value.begin(), value.end());
        }
    }
    if (EndMark)
        table.push_back(0x1A);
    return table;
}

// A block size of 0 selects 64 for FoxPro and 512 for the others.
MemoMaker::MemoMaker(Kind kind, std::uint32_t blockSize)
    : kind_(kind), blockSize_(blockSize ? blockSize : (kind == Kind::FoxPro ? 64 : 512))
{
}

std::uint32_t MemoMaker::Add(const Bytes& text, std::uint32_t foxType)
{
    // Taken before appending and counting the 512-byte header: with 64-byte blocks the first memo
    // gets block 8, and after a 10-byte FoxPro memo (8 + 10 = 18, padded to 64) the next gets (512
    // + 64) / 64 = 9.
    const auto block = static_cast<std::uint32_t>((512 + body_.size()) / blockSize_);
    Bytes memo;
    if (kind_ == Kind::Dbase3) {
        memo = text;
        memo.push_back(0x1A);
        memo.push_back(0x1A);
    } else if (kind_ == Kind::Dbase4) {
        memo = {0xFF, 0xFF, 0x08, 0x00, 0, 0, 0, 0};
        Put32(memo, 4, static_cast<std::uint32_t>(text.size() + 8));
        memo.insert(memo.end(), text.begin(), text.end());
    } else {
        memo.resize(8);
        // Block type then text length, both big-endian; this length leaves out the 8 header bytes.
        PutBig32(memo, 0, foxType);
        PutBig32(memo, 4, static_cast<std::uint32_t>(text.size()));
        memo.insert(memo.end(), text.begin(), text.end());
    }
    // Zero padding to whole blocks keeps the next memo on a block boundary: 13 bytes with 512-byte
    // blocks become 512.
    memo.resize((memo.size() + blockSize_ - 1) / blockSize_ * blockSize_, 0);
    body_.insert(body_.end(), memo.begin(), memo.end());
    return block;
}

Bytes MemoMaker::File() const
{
    Bytes file(512, 0);
    // Same formula as in Add, so this is the block the next Add would return.
    const auto next = static_cast<std::uint32_t>((512 + body_.size()) / blockSize_);
    if (kind_ == Kind::FoxPro) {
        PutBig32(file, 0, next);
        // Block size as a big-endian 16-bit value at bytes 6 and 7.
        file[6] = static_cast<std::uint8_t>(blockSize_ >> 8);
        file[7] = static_cast<std::uint8_t>(blockSize_);
    } else {
        Put32(file, 0, next);
        file[16] = kind_ == Kind::Dbase3 ? 0x03 : 0x00;
        if (kind_ == Kind::Dbase4)
            Put16(file, 20, blockSize_);
    }
    file.insert(file.end(), body_.begin(), body_.end());
    return file;
}

// Runs the command through the shell and reads its output to the end before pclose, so the command
// has finished. Status is -1 when popen fails or the command did not exit normally, otherwise its
// exit code. Standard error is only caught when the command redirects it, as the callers here do.
std::string RunCommand(const std::string& Command, int& Status)
{
    std::string out;
    FILE* pipe = ::popen(Command.c_str(), "r");
    if (!pipe) {
        Status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int raw = ::pclose(pipe);
    Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

std::string DbfreadDump(const std::filesystem::path& Table, bool Original)
{
    // Written beside the table on each call, replacing any earlier copy, and left there.
    const std::filesystem::path script = Table.parent_path() / ".dump_dbf.py";
    {
        FILE* f = std::fopen(script.c_str(), "w");
        std::fputs(DumpScript, f);
        std::fclose(f);
    }
    int status = 0;
    // Both paths are single-quoted for the shell; the third argument, 1 or 0, picks the script's
    // Latin-1 mode; 2>&1 puts Python's errors into the output and the failure message.
    const std::string out = RunCommand("/usr/bin/python3 '" + script.string() + "' '" + Table.string() + "' "
                                           + (Original ? "1" : "0") + " 2>&1",
                                       status);
    // EXPECT rather than ASSERT: the test goes on and still gets the output to compare.
    EXPECT_EQ(status, 0) << "dbfread failed on " << Table << ":\n" << out;
    return out;
}

std::string ConvertedDbfreadDump(const std::string& Original, const Map& Map)
{
    std::istringstream in(Original);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        // The converted table is always expected to be read as cp1256, whatever the original dump
        // named.
        if (line.rfind("enc ", 0) == 0) {
            out += "enc cp1256\n";
            continue;
        }
        // Record marks R and D pass through as they are.
        if (line.rfind("F\t", 0) != 0) {
            out += line + "\n";
            continue;
        }
        std::istringstream fields(line);
        std::string mark, name, type, value;
        std::getline(fields, mark, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, type, '\t');
        std::getline(fields, value, '\t');
        Bytes nameBytes = FromHex(name);
        if (HasHigh(nameBytes))
            nameBytes = Through(Map, nameBytes);
        // Only s: values of C, V and M fields are mapped; with a Map sending 0xC7 to 0xE7 and
        // leaving 0x61 alone, "s:c761" becomes "s:e761", while b: and v: values stay unchanged.
        if (value.rfind("s:", 0) == 0 && (type == "C" || type == "V" || type == "M"))
            value = "s:" + Hex(Through(Map, FromHex(value.substr(2))));
        out += "F\t" + Hex(nameBytes) + "\t" + type + "\t" + value + "\n";
    }
    return out;
}

std::string OgrinfoDump(const std::filesystem::path& Table)
{
    int status = 0;
    // ENCODING= is an empty open option, and -ro opens read-only.
    const std::string out = RunCommand("ogrinfo -ro -al -oo ENCODING= '" + Table.string() + "' 2>&1", status);
    EXPECT_EQ(status, 0) << "ogrinfo failed on " << Table << ":\n" << out;
    // From the first feature on, without the layer's name.
    std::string records;
    std::istringstream in(out);
    std::string line;
    bool started = false;
    while (std::getline(in, line)) {
        // Drops the layer name between the parentheses: "OGRFeature(t):0" becomes "OGRFeature:0";
        // the layer summary before the first feature is left out.
        if (line.rfind("OGRFeature(", 0) == 0) {
            started = true;
            line = "OGRFeature" + line.substr(line.find(')') + 1);
        }
        if (started)
            records += line + "\n";
    }
    EXPECT_TRUE(started) << "ogrinfo shows no record of " << Table << ":\n" << out;
    return records;
}

std::string ConvertedOgrinfoDump(const std::string& Original, const Map& Map, const std::set<Bytes>& TextFields)
{
    std::istringstream in(Original);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        const std::size_t open = line.find(" (");
        const std::size_t equals = line.find(") = ");
        // Only field lines such as "  NAME (String) = abc" are changed; a line without two leading
        // spaces, or with ") = " missing or before " (", is copied.
        if (line.rfind("  ", 0) != 0 || open == std::string::npos || equals == std::string::npos || equals < open) {
            out += line + "\n";
            continue;
        }
        Bytes name = Of(line.substr(2, open - 2));
        // Looked up before mapping, so TextFields holds the original names.
        const bool text = TextFields.count(name) > 0;
        if (HasHigh(name))
            name = Through(Map, name);
        Bytes value = Of(line.substr(equals + 4));
        // "(null)" marks a missing value and is not mapped.
        if (text && line.substr(equals + 4) != "(null)")
            value = Through(Map, value);
        // The type part, e.g. " (String) = ", is kept between the name and the value.
        out += "  " + std::string(name.begin(), name.end()) + line.substr(open, equals + 4 - open)
               + std::string(value.begin(), value.end()) + "\n";
    }
    return out;
}

} // namespace zelmora::testing::dbf
