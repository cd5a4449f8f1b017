// Converting a table byte by byte: only its text changes, whatever the map
// does to the other bytes; what is past or outside the table's records is
// kept and reported; the table and its memo copy are all or nothing.

#include "DbaseTables.h"
#include "DocumentCopy.h"
#include "TableCopy.h"
#include "TableLayout.h"
#include "TempDir.h"
#include "uCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

using namespace zelmora::testing::dbf;
using zelmora::ByteMap;
using zelmora::FileHandle;
using zelmora::OpenForReading;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;
namespace dbase = zelmora::dbase;

namespace {

// Every byte changes: a byte outside the text that went through the map
// would show.
ByteMap Inverting()
{
    ByteMap map{};
    for (std::size_t b = 0; b < map.size(); ++b)
        map[b] = static_cast<std::uint8_t>(~b);
    return map;
}

void InvertRange(Bytes& bytes, std::size_t at, std::size_t count)
{
    for (std::size_t i = at; i < at + count; ++i)
        bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
}

struct Converted {
    dbase::TableCopyOutcome Outcome;
    Bytes Table;
    Bytes Memo;
};

Converted ConvertCopy(const TempDir& dir, const std::string& table, const ByteMap& map = Inverting())
{
    const std::string source = (dir / table).string();
    const std::string dest = (dir / ("w_" + table)).string();
    FileHandle in = OpenForReading(source);
    const auto layout = dbase::ProbeTable(in);
    EXPECT_TRUE(layout) << table << " is no table";
    if (!layout)
        return {};
    Converted c{dbase::WriteTableCopy(in, *layout, source, dest, map), {}, {}};
    if (std::filesystem::is_regular_file(dest))
        c.Table = ReadBytes(dest);
    if (!c.Outcome.MemoCopy.empty() && std::filesystem::is_regular_file(c.Outcome.MemoCopy))
        c.Memo = ReadBytes(c.Outcome.MemoCopy);
    return c;
}

// t.dbf, a dBASE III table of one record, with its memo file t.dbt.
void WriteTableWithMemo(const TempDir& dir)
{
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t block = memo.Add(Of("\xA5 memo"));
    WriteBytes(dir / "t.dbt", memo.File());
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("M"), 'M', 10}, {Of("C"), 'C', 3}},
                                        {{false, {Block10(block), Of("\xA5\xA6\xA7")}}}));
}

} // namespace

TEST(TableConversion, DbaseThreeOnlyTextAndHighFieldNamesChange)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t first = memo.Add(Of("\xA5\xA6 first memo"));
    const std::uint32_t second = memo.Add(Bytes(700, 0xB1));   // over two blocks
    const std::vector<FieldSpec> fields = {{Of("NAME"), 'C', 8},     {Of("\xC7\xD3\xE3"), 'C', 4},
                                           {Of("QTY"), 'N', 7, 2},   {Of("BORN"), 'D', 8},
                                           {Of("OK"), 'L', 1},       {Of("NOTE"), 'M', 10},
                                           {Of("RATE"), 'F', 6, 1}};
    const std::vector<Record> records = {
        {false, {Text("\xA5\xA6\xA7 ab", 8), Of("\xB0\xB1 "), Number(-12, 7), Of("20240615"), Of("T"), Block10(first), Of("  12.5")}},
        {true, {Text("gone\xA8", 8), Of("    "), Number(3, 7), Of("19991231"), Of("F"), Block10(second), Of("   0.0")}},
        {false, {Text("", 8), Of("\x80\xFF\x01\x1A"), Number(0, 7), Of("        "), Of("?"), Block10(0), Of("      ")}},
    };
    const Bytes table = MakeTable(0x83, fields, records);
    WriteBytes(dir / "t.dbf", table);
    const Bytes memoFile = memo.File();
    WriteBytes(dir / "t.dbt", memoFile);

    const Converted c = ConvertCopy(dir, "t.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_FALSE(c.Outcome.Report.AnythingKept());
    EXPECT_EQ(c.Outcome.Report.Records, 3u);
    EXPECT_EQ(c.Outcome.Report.MemoBlocks, 2u);

    Bytes expected = table;
    expected[29] = 0x7E;
    InvertRange(expected, 32 + 32, 3);   // the Arabic field name, up to its zero
    const std::size_t header = 32 + 7 * 32 + 1;
    const std::size_t length = 1 + 8 + 4 + 7 + 8 + 1 + 10 + 6;
    for (std::size_t r = 0; r < records.size(); ++r) {
        InvertRange(expected, header + r * length + 1, 8 + 4);   // NAME and the Arabic field, side by side
    }
    EXPECT_EQ(c.Table, expected);

    Bytes expectedMemo = memoFile;
    InvertRange(expectedMemo, first * 512, 13);
    InvertRange(expectedMemo, second * 512, 700);
    ASSERT_EQ(c.Memo.size(), expectedMemo.size());
    for (std::size_t i = 0; i < c.Memo.size(); ++i)
        ASSERT_EQ(c.Memo[i], expectedMemo[i]) << "at " << i;
    EXPECT_EQ(c.Outcome.MemoCopy, (dir / "w_t.dbt").string());
}

TEST(TableConversion, VisualFoxProVarcharBinaryAndNullFlags)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::FoxPro, 32);
    const std::uint32_t text = memo.Add(Of("\xA5\xA6 text"), 1);
    const std::uint32_t picture = memo.Add(Bytes{0x89, 'P', 'N', 'G', 0xA5}, 0);
    // V may be null: its varlength bit is 0, its null bit 1; the binary
    // varchar VB has bit 2.
    const std::vector<FieldSpec> fields = {
        {Of("NAME"), 'C', 6},          {Of("RAW"), 'C', 4, 0, 0x04}, {Of("V"), 'V', 6, 0, 0x02},
        {Of("VB"), 'V', 3, 0, 0x04},   {Of("COUNT"), 'I', 4},        {Of("PRICE"), 'Y', 8},
        {Of("WHEN"), 'T', 8},          {Of("M"), 'M', 4},            {Of("PIC"), 'G', 4},
        {Of("_NullFlags"), '0', 1, 0, 0x05},
    };
    const Bytes when = {0x8C, 0x7C, 0x25, 0x00, 0x80, 0xEE, 0x36, 0x00};
    const std::vector<Record> records = {
        {false, {Of("\xA5\xA6\xA7   "), Of("\xA5\xA6\xA7\xA8"), Of("\xB0\xB1\xB2\xB3\xB4\xB5"), Of("\xC0\xC1\xC2"),
                 Block4(0x01020304), Bytes(8, 0x9A), when, Block4(text), Block4(picture), Bytes{0x00}}},
        // V is shorter than its width: 2 bytes, the count in its last byte.
        {true, {Of("abc   "), Of("    "), Bytes{0xB0, 0xB1, 0xEE, 0xEE, 0xEE, 0x02}, Of("\xC0\xC1\xC2"),
                Block4(7), Bytes(8, 0), when, Block4(0), Block4(0), Bytes{0x01}}},
    };
    const Bytes table = MakeTable(0x30, fields, records);
    WriteBytes(dir / "v.dbf", table);
    const Bytes memoFile = memo.File();
    WriteBytes(dir / "v.fpt", memoFile);

    const Converted c = ConvertCopy(dir, "v.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_FALSE(c.Outcome.Report.AnythingKept());

    Bytes expected = table;
    expected[29] = 0x7E;
    const std::size_t header = 32 + 10 * 32 + 1 + 263;
    const std::size_t length = table[10] | (table[11] << 8);
    InvertRange(expected, header + 1, 6);                   // NAME
    InvertRange(expected, header + 1 + 6 + 4, 6);           // V, whole
    InvertRange(expected, header + length + 1, 6);          // NAME
    InvertRange(expected, header + length + 1 + 6 + 4, 2);  // V, its two bytes only
    EXPECT_EQ(c.Table, expected);

    Bytes expectedMemo = memoFile;
    InvertRange(expectedMemo, text * 32 + 8, 7);   // the text memo; the picture stays
    EXPECT_EQ(c.Memo, expectedMemo);
}

TEST(TableConversion, ShortTableAndBytesAfterTheRecordsAreKept)
{
    TempDir dir;
    const std::vector<FieldSpec> fields = {{Of("NAME"), 'C', 6}, {Of("N"), 'N', 3}};
    std::vector<Record> records;
    for (int i = 0; i < 5; ++i)
        records.push_back({false, {Text("\xA5\xA6", 6), Number(i, 3)}});
    const Bytes whole = MakeTable(0x03, fields, records);
    const std::size_t header = 32 + 2 * 32 + 1;

    // Cut inside the fourth record.
    Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(header + 3 * 10 + 4));
    WriteBytes(dir / "cut.dbf", cut);
    Converted c = ConvertCopy(dir, "cut.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.Report.Records, 3u);
    EXPECT_EQ(c.Outcome.Report.MissingRecords, 2u);
    EXPECT_EQ(c.Outcome.Report.PartialBytes, 4u);
    Bytes expected = cut;
    expected[29] = 0x7E;
    for (std::size_t r = 0; r < 3; ++r)
        InvertRange(expected, header + r * 10 + 1, 6);
    EXPECT_EQ(c.Table, expected);

    // Bytes after the end mark.
    Bytes longer = whole;
    longer.insert(longer.end(), {'x', 0xA5, 0x00});
    WriteBytes(dir / "long.dbf", longer);
    c = ConvertCopy(dir, "long.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.Report.TrailingBytes, 3u);
    EXPECT_FALSE(c.Outcome.Report.IsShort());
    EXPECT_EQ(Bytes(c.Table.end() - 4, c.Table.end()), Bytes({0x1A, 'x', 0xA5, 0x00}));

    // No end mark at all is no fault.
    Bytes bare = whole;
    bare.pop_back();
    WriteBytes(dir / "bare.dbf", bare);
    c = ConvertCopy(dir, "bare.dbf");
    EXPECT_FALSE(c.Outcome.Report.AnythingKept());
    EXPECT_EQ(c.Table.size(), bare.size());
}

TEST(TableConversion, BadMemoPointersAreKeptAndCounted)
{
    struct MemoCase {
        const char* Name;
        std::uint8_t Version;
        MemoMaker::Kind Kind;
        const char* Extension;
        std::function<void(Bytes& memo, std::vector<Bytes>& pointers)> Spoil;
    };
    const auto put = [](Bytes& memo, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), memo.begin() + static_cast<std::ptrdiff_t>(at));
    };
    const MemoCase cases[] = {
        {"dBASE III: a block past the end", 0x83, MemoMaker::Kind::Dbase3, "dbt",
         [](Bytes&, std::vector<Bytes>& p) { p[1] = Block10(4000000000u); }},
        {"dBASE III: a pointer that is no number", 0x83, MemoMaker::Kind::Dbase3, "dbt",
         [](Bytes&, std::vector<Bytes>& p) { p[1] = Of("      1x2 "); }},
        {"dBASE III: text without its end mark", 0x83, MemoMaker::Kind::Dbase3, "dbt",
         [](Bytes& m, std::vector<Bytes>&) {
             m.resize(m.size() - 512 + 20);   // the last memo loses its end mark
             std::fill(m.end() - 20, m.end(), 0xB1);
         }},
        {"dBASE IV: a block without its lead", 0x8B, MemoMaker::Kind::Dbase4, "dbt",
         [put](Bytes& m, std::vector<Bytes>&) { put(m, 2 * 512, {0x00, 0x00}); }},
        {"dBASE IV: a length past the end", 0x8B, MemoMaker::Kind::Dbase4, "dbt",
         [put](Bytes& m, std::vector<Bytes>&) { put(m, 2 * 512 + 4, {0xFF, 0xFF, 0xFF, 0x7F}); }},
        {"FoxPro: a length past the end", 0xF5, MemoMaker::Kind::FoxPro, "fpt",
         [put](Bytes& m, std::vector<Bytes>&) { put(m, 9 * 64 + 4, {0xFF, 0xFF, 0xFF, 0xF0}); }},
        {"FoxPro: a block inside the header", 0xF5, MemoMaker::Kind::FoxPro, "fpt",
         [](Bytes&, std::vector<Bytes>& p) { p[1] = Block10(3); }},
    };
    for (const MemoCase& mc : cases) {
        SCOPED_TRACE(mc.Name);
        TempDir dir;
        MemoMaker memo(mc.Kind);
        std::vector<std::uint32_t> blocks;
        blocks.push_back(memo.Add(Of("\xA5 good")));
        blocks.push_back(memo.Add(Of("\xA6 spoilt")));
        std::vector<Bytes> pointers = {Block10(blocks[0]), Block10(blocks[1])};
        Bytes memoFile = memo.File();
        mc.Spoil(memoFile, pointers);
        const Bytes table = MakeTable(mc.Version, {{Of("M"), 'M', 10}},
                                      {{false, {pointers[0]}}, {false, {pointers[1]}}});
        WriteBytes(dir / "t.dbf", table);
        WriteBytes(dir / (std::string("t.") + mc.Extension), memoFile);

        const Converted c = ConvertCopy(dir, "t.dbf");
        ASSERT_TRUE(c.Outcome.Ok());
        EXPECT_EQ(c.Outcome.Report.BadMemoPointers, 1u);
        EXPECT_EQ(c.Outcome.Report.MemoBlocks, 1u);
        Bytes expected = memoFile;
        const std::size_t lead = mc.Kind == MemoMaker::Kind::Dbase3 ? 0 : 8;
        const std::size_t block = mc.Kind == MemoMaker::Kind::FoxPro ? 64 : 512;
        InvertRange(expected, blocks[0] * block + lead, 6);
        EXPECT_EQ(c.Memo, expected);
    }
}

TEST(TableConversion, MemoFileFoundInAnyLetterCase)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::FoxPro);
    const std::uint32_t block = memo.Add(Of("\xA5"));
    WriteBytes(dir / "T.FPT", memo.File());
    WriteBytes(dir / "t.dbf", MakeTable(0xF5, {{Of("M"), 'M', 10}}, {{false, {Block10(block)}}}));
    const Converted c = ConvertCopy(dir, "t.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.MemoCopy, (dir / "w_t.FPT").string());
    EXPECT_EQ(c.Outcome.Report.MemoBlocks, 1u);
}

TEST(TableConversion, TableAndMemoCopyAreAllOrNothing)
{
    TempDir dir;
    WriteTableWithMemo(dir);
    WriteBytes(dir / "w_t.dbf", Of("old table"));

    // The memo copy cannot be made: a folder holds its name.
    std::filesystem::create_directory(dir / "w_t.dbt");
    Converted c = ConvertCopy(dir, "t.dbf");
    EXPECT_EQ(c.Outcome.Result, dbase::TableCopyOutcome::Status::MemoDestFailed);
    EXPECT_EQ(c.Outcome.FailedFile("t.dbf", "w_t.dbf"), (dir / "w_t.dbt").string());
    EXPECT_EQ(ReadBytes(dir / "w_t.dbf"), Of("old table"));
    std::filesystem::remove(dir / "w_t.dbt");

    // A write fails in the table, or in the memo copy once the table copy
    // was written: neither copy appears.
    for (const auto& [after, failed] : {std::pair{50, dbase::TableCopyOutcome::Status::TableDestFailed},
                                        std::pair{112 + 50, dbase::TableCopyOutcome::Status::MemoDestFailed}}) {
        zelmora::SetFileFaultsForTesting({.WriteErrno = ENOSPC, .WriteAfterBytes = static_cast<std::uint64_t>(after)});
        c = ConvertCopy(dir, "t.dbf");
        zelmora::SetFileFaultsForTesting({});
        EXPECT_EQ(c.Outcome.Result, failed);
        EXPECT_EQ(c.Outcome.Error.Errno, ENOSPC);
        EXPECT_EQ(ReadBytes(dir / "w_t.dbf"), Of("old table"));
        EXPECT_FALSE(std::filesystem::exists(dir / "w_t.dbt"));
    }

    // The memo copy may not be the memo file itself.
    WriteBytes(dir / "T2.dbf", ReadBytes(dir / "t.dbf"));
    FileHandle in = OpenForReading((dir / "T2.dbf").string());
    const auto layout = dbase::ProbeTable(in);
    ASSERT_TRUE(layout);
    const dbase::TableCopyOutcome same
        = dbase::WriteTableCopy(in, *layout, (dir / "t.dbf").string(), (dir / "t.DBF").string(), Inverting());
    EXPECT_EQ(same.Result, dbase::TableCopyOutcome::Status::MemoSameFile);
    EXPECT_FALSE(std::filesystem::exists(dir / "t.DBF"));
}

// The table and its memo copy take their places back to back; when the memo
// copy cannot follow, the table's place is given back: the earlier copy
// returns, or the new one goes. Nothing hidden is left behind.
TEST(TableConversion, TheMemoCopyFailingAfterTheTablePutsTheTableBack)
{
    TempDir dir;
    WriteTableWithMemo(dir);
    const auto entries = [&dir] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier copy" : "a new copy");
        std::filesystem::remove(dir / "w_t.dbf");
        std::filesystem::remove(dir / "w_t.dbt");
        if (earlier) {
            WriteBytes(dir / "w_t.dbf", Of("old table"));
            WriteBytes(dir / "w_t.dbt", Of("old memo"));
        }
        const std::vector<std::string> before = entries();
        zelmora::SetFileFaultsForTesting({.SecondPlaceErrno = EIO});
        const Converted c = ConvertCopy(dir, "t.dbf");
        zelmora::SetFileFaultsForTesting({});
        EXPECT_EQ(c.Outcome.Result, dbase::TableCopyOutcome::Status::MemoDestFailed);
        EXPECT_EQ(c.Outcome.Error.Errno, EIO);
        EXPECT_FALSE(c.Outcome.TableLeftInPlace);
        EXPECT_EQ(entries(), before);
        if (earlier) {
            EXPECT_EQ(ReadBytes(dir / "w_t.dbf"), Of("old table"));
            EXPECT_EQ(ReadBytes(dir / "w_t.dbt"), Of("old memo"));
        }
    }
    // Without the fault both take their places.
    const Converted c = ConvertCopy(dir, "t.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(entries(), (std::vector<std::string>{"t.dbf", "t.dbt", "w_t.dbf", "w_t.dbt"}));
}

// Saving over an earlier table copy leaves no memo file of the old table
// beside the new one: one the new copy does not replace is removed.
TEST(TableConversion, NoStaleMemoStaysBesideANewTable)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t block = memo.Add(Of("old memo"));
    const Bytes earlierTable = MakeTable(0x83, {{Of("M"), 'M', 10}}, {{false, {Block10(block)}}});
    WriteBytes(dir / "plain.dbf", MakeTable(0x03, {{Of("C"), 'C', 3}}, {{false, {Of("\xA5\xA6\xA7")}}}));

    // A table without memo fields over a table with its memo file.
    WriteBytes(dir / "w_plain.dbf", earlierTable);
    WriteBytes(dir / "w_plain.dbt", memo.File());
    Converted c = ConvertCopy(dir, "plain.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.StaleMemoRemoved, "w_plain.dbt");
    EXPECT_FALSE(std::filesystem::exists(dir / "w_plain.dbt"));

    // Plain bytes that are no table keep whatever stands beside them.
    WriteBytes(dir / "w_plain.dbf", Of("no table"));
    WriteBytes(dir / "w_plain.dbt", Of("someone's file"));
    c = ConvertCopy(dir, "plain.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.StaleMemoRemoved, "");
    EXPECT_EQ(ReadBytes(dir / "w_plain.dbt"), Of("someone's file"));

    // A memo copy of the same name replaces the earlier memo; nothing else goes.
    WriteBytes(dir / "m.dbt", memo.File());
    WriteBytes(dir / "m.dbf", earlierTable);
    WriteBytes(dir / "w_m.dbf", earlierTable);
    WriteBytes(dir / "w_m.dbt", Of("earlier memo copy"));
    c = ConvertCopy(dir, "m.dbf");
    ASSERT_TRUE(c.Outcome.Ok());
    EXPECT_EQ(c.Outcome.StaleMemoRemoved, "");
    EXPECT_EQ(ReadBytes(dir / "w_m.dbt").size(), memo.File().size());

    // An earlier table named like the copy in another letter case finds the
    // source's own memo file in any letter case: that one is never removed.
    const Bytes sourceMemo = ReadBytes(dir / "m.dbt");
    WriteBytes(dir / "M.DBF", earlierTable);
    FileHandle in = OpenForReading((dir / "m.dbf").string());
    const auto layout = dbase::ProbeTable(in);
    ASSERT_TRUE(layout);
    const dbase::TableCopyOutcome copied
        = dbase::WriteTableCopy(in, *layout, (dir / "m.dbf").string(), (dir / "M.DBF").string(), Inverting());
    ASSERT_TRUE(copied.Ok());
    EXPECT_EQ(copied.StaleMemoRemoved, "");
    EXPECT_EQ(ReadBytes(dir / "m.dbt"), sourceMemo);
}

TEST(TableConversion, SaveAsKeepsTablesAndConvertsOtherFilesByteForByte)
{
    TempDir dir;
    zelmora::CodePageTable nafitha{};
    zelmora::BuildCodePageTable(1, nafitha);
    const ByteMap map = zelmora::MakeByteMap(nafitha);

    // Named like a table, but no table: every byte converts.
    const Bytes text = Of("\x03 not a table \xA5\xA6\x00 at all");
    WriteBytes(dir / "fake.dbf", text);
    const zelmora::DocumentCopyOutcome plain
        = zelmora::SaveDocumentCopy((dir / "fake.dbf").string(), (dir / "w_fake.dbf").string(), zelmora::SourcePage::Nafitha);
    ASSERT_TRUE(plain.Copy.Ok());
    EXPECT_FALSE(plain.IsTable);
    Bytes converted = text;
    for (auto& b : converted)
        b = map[b];
    EXPECT_EQ(ReadBytes(dir / "w_fake.dbf"), converted);

    // A table whose memo file is missing: the table alone, and that is said.
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("M"), 'M', 10}, {Of("C"), 'C', 2}}, {{false, {Block10(1), Of("\xA5\xA6")}}}));
    const zelmora::DocumentCopyOutcome table
        = zelmora::SaveDocumentCopy((dir / "t.dbf").string(), (dir / "copy.dbf").string(), zelmora::SourcePage::Nafitha);
    ASSERT_TRUE(table.Copy.Ok());
    EXPECT_TRUE(table.IsTable);
    EXPECT_TRUE(table.MemoMissing);
    const Bytes copy = ReadBytes(dir / "copy.dbf");
    EXPECT_EQ(copy[29], 0x7E);
    EXPECT_EQ(Bytes(copy.end() - 3, copy.end() - 1), Bytes({map[0xA5], map[0xA6]}));
}
