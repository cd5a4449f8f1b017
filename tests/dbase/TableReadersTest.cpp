// Tables made here, converted from a few pages, then read back by real
// readers: dbfread (records, memos) and GDAL's ogrinfo (records). Every
// number, date and logical is the same; every character field and memo text
// is that text converted alone; the header differs only in byte 29.

#include "DbaseTables.h"
#include "TableCopy.h"
#include "TableLayout.h"
#include "TempDir.h"
#include "uCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace zelmora::testing::dbf;
using zelmora::ByteMap;
using zelmora::CodePageIndex;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;
namespace dbase = zelmora::dbase;

namespace {

// Builds the page's code-page table and turns it into a byte map, indexed by a source byte and
// giving the converted byte, used both to write the copy and to predict it.
ByteMap MapOf(CodePageIndex page)
{
    zelmora::CodePageTable table{};
    zelmora::BuildCodePageTable(page, table);
    return zelmora::MakeByteMap(table);
}

// Arabic-looking text in the source page: high bytes with a space among
// them, ending in a letter so no reader trims what the map made of it.
// Bytes the map turns into control characters are left out.
Bytes SourceText(const ByteMap& map, unsigned seed, std::size_t length)
{
    Bytes text;
    // The bound leaves room for the closing 'z', so the text is exactly length bytes: for length
    // 17, sixteen chosen bytes and then 'z'. Here i counts tried bytes rather than kept ones, so a
    // skipped byte still moves the space pattern on.
    for (unsigned i = 0; text.size() + 1 < length; ++i) {
        // Seed and i step through the high half; seed 0 and i 0 give 0x80, and i 1 gives 0x87.
        const auto b = static_cast<std::uint8_t>(0x80 + (seed * 31 + i * 7) % 128);
        // Bytes are kept only if they map above the space and away from DEL.
        if (map[b] > 0x20 && map[b] != 0x7F)
            text.push_back(i % 5 == 4 ? ' ' : b);
    }
    text.push_back('z');
    return text;
}

// Version is the table's version byte; 0x30 gives the Visual FoxPro layout with 4-byte memo
// pointers and a V field. An empty Memo means no memo file, and CutShort drops the last 30 bytes
// of the table.
struct ReaderCase {
    const char* Name;
    CodePageIndex Page;
    std::uint8_t Version;
    std::optional<MemoMaker::Kind> Memo;
    const char* MemoExtension;
    bool CutShort;
};

void ExpectReadersSeeConverted(const ReaderCase& rc)
{
    TempDir dir;
    const ByteMap map = MapOf(rc.Page);
    const bool vfp = rc.Version == 0x30;
    std::optional<MemoMaker> memo;
    if (rc.Memo)
        memo.emplace(*rc.Memo, 512);

    // The second field's Arabic name sits at header offset 64 (the 32-byte header, then one
    // 32-byte descriptor). It is the only header text that conversion changes.
    std::vector<FieldSpec> fields = {{Of("NAME"), 'C', 20},      {Of("\xC7\xD3\xE3"), 'C', 12}, {Of("QTY"), 'N', 8, 2},
                                     {Of("COUNT"), 'N', 5},      {Of("BORN"), 'D', 8},          {Of("OK"), 'L', 1},
                                     {Of("PRICE"), 'F', 10, 3}};
    if (rc.Memo)
        fields.push_back({Of("NOTE"), 'M', static_cast<std::uint8_t>(vfp ? 4 : 10)});
    if (vfp)
        fields.push_back({Of("TITLE"), 'V', 16});
    std::set<Bytes> textFields = {Of("NAME"), Of("\xC7\xD3\xE3"), Of("TITLE")};

    std::vector<Record> records;
    for (unsigned r = 0; r < 6; ++r) {
        Record record;
        // Records 1 and 4 are marked deleted, so both readers also see deleted rows.
        record.Deleted = r % 3 == 1;
        // For r 2 this gives QTY "   21.25", COUNT 2*1000-2500 = -500 and BORN 20240612, the
        // values checked at the end. Record 5 has a blank date.
        record.Values = {Text(SourceText(map, r, 17), 20),
                         Text(SourceText(map, r + 40, 9), 12),
                         Of("   " + std::to_string(r) + "1.25"),
                         Number(static_cast<long long>(r) * 1000 - 2500, 5),
                         Of(r == 5 ? "        " : "2024061" + std::to_string(r)),
                         Of(r % 2 ? "T" : "F"),
                         Text(std::to_string(r) + ".125", 10)};
        if (rc.Memo) {
            // Record 3 points to block 0 and so has no memo. Memo texts grow by 100 bytes a
            // record, so r 5 has 530.
            const std::uint32_t block = r == 3 ? 0 : memo->Add(SourceText(map, r + 80, 30 + r * 100));
            record.Values.push_back(vfp ? Block4(block) : Block10(block));
        }
        if (vfp)
            record.Values.push_back(Text(SourceText(map, r + 90, 15), 16));
        records.push_back(record);
    }
    Bytes table = MakeTable(rc.Version, fields, records);
    // Removing 30 bytes leaves the last record incomplete, so only 5 whole records remain.
    if (rc.CutShort)
        table.resize(table.size() - 30);
    WriteBytes(dir / "t.dbf", table);
    if (memo)
        WriteBytes(dir / (std::string("t.") + rc.MemoExtension), memo->File());

    zelmora::FileHandle in = zelmora::OpenForReading((dir / "t.dbf").string());
    const auto layout = dbase::ProbeTable(in);
    ASSERT_TRUE(layout);
    const dbase::TableCopyOutcome outcome
        = dbase::WriteTableCopy(in, *layout, (dir / "t.dbf").string(), (dir / "w_t.dbf").string(), map);
    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(outcome.Report.IsShort(), rc.CutShort);
    if (rc.Memo) {
        EXPECT_EQ(outcome.MemoCopy, (dir / (std::string("w_t.") + rc.MemoExtension)).string());
    }

    const Bytes converted = ReadBytes(dir / "w_t.dbf");
    ASSERT_EQ(converted.size(), table.size());
    Bytes header(converted.begin(), converted.begin() + layout->HeaderLength);
    Bytes expectedHeader(table.begin(), table.begin() + layout->HeaderLength);
    // Apart from the field name, byte 29 is the only header byte allowed to differ, and it must
    // hold 0x7E.
    expectedHeader[29] = 0x7E;
    for (std::size_t i = 0; i < 3; ++i)   // the Arabic field name
        expectedHeader[32 + 32 + i] = map[expectedHeader[32 + 32 + i]];
    EXPECT_EQ(header, expectedHeader);

    if (rc.CutShort) {
        // The readers refuse a cut-off table; the whole records are checked
        // from a copy that ends at the last of them.
        const std::size_t whole = (table.size() - layout->HeaderLength) / layout->RecordLength;
        for (const char* name : {"t.dbf", "w_t.dbf"}) {
            Bytes bytes = ReadBytes(dir / name);
            bytes.resize(layout->HeaderLength + whole * layout->RecordLength);
            // Only the low byte of the record count at offset 4 is rewritten, which is enough
            // while the count stays below 256.
            bytes[4] = static_cast<std::uint8_t>(whole);
            WriteBytes(dir / name, bytes);
        }
    }
    const std::string original = DbfreadDump(dir / "t.dbf", true);
    // The expected dump is derived from the original table's dump through the same map, not
    // written by hand.
    const std::string expected = ConvertedDbfreadDump(original, map);
    EXPECT_EQ(DbfreadDump(dir / "w_t.dbf", false), expected);
    const std::size_t wholeRecords = rc.CutShort ? 5 : 6;
    // The dump has three tabs per field per record: 6 × 7 × 3 = 126 for a plain table, 5 × 7 × 3 =
    // 105 when cut short.
    EXPECT_EQ(std::count(original.begin(), original.end(), '\t'), 3 * wholeRecords * fields.size());
    EXPECT_EQ(original.find("\nD\n") != std::string::npos, true);   // deleted records are read too
    // This guards against a conversion that changed nothing, which would make the equality above
    // pass trivially.
    EXPECT_NE(expected, original);
    const std::string gdal = OgrinfoDump(dir / "t.dbf");
    EXPECT_EQ(OgrinfoDump(dir / "w_t.dbf"), ConvertedOgrinfoDump(gdal, map, textFields));
    // GDAL passes over deleted records.
    EXPECT_NE(gdal.find("OGRFeature:3\n"), std::string::npos) << gdal;
    // This checks record 2's values as traced in the loop above.
    EXPECT_NE(gdal.find("QTY (Real) = 21.25\n  COUNT (Integer) = -500\n  BORN (Date) = 2024/06/12"), std::string::npos) << gdal;
}

} // namespace

TEST(TableReaders, SeeEveryValueRightAfterConversion)
{
    const ReaderCase cases[] = {
        {"dBASE III with .dbt from NAFITHA", 1, 0x83, MemoMaker::Kind::Dbase3, "dbt", false},
        {"dBASE III with .dbt from SAKHR", 2, 0x83, MemoMaker::Kind::Dbase3, "dbt", false},
        {"FoxPro with .fpt from APTEC", 5, 0xF5, MemoMaker::Kind::FoxPro, "fpt", false},
        {"Visual FoxPro with .fpt from ADOS", 3, 0x30, MemoMaker::Kind::FoxPro, "fpt", false},
        {"dBASE III without memo from IBM", 4, 0x03, std::nullopt, "", false},
        {"a cut-off table from ASMO406", 6, 0x03, std::nullopt, "", true},
    };
    for (const ReaderCase& rc : cases) {
        // Each failure is tagged with the case name, since all six cases run in one test.
        SCOPED_TRACE(rc.Name);
        ExpectReadersSeeConverted(rc);
    }
}
