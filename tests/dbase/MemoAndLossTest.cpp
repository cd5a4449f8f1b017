// A table's memo file: found in the table's folder only (never through a
// link, never a FIFO), each memo converted once however many records point
// at it, and its text sampled from the first MiB only. The text a table
// cannot hold: NUL padding kept, characters Windows-1256 lacks counted.

#include "DbaseTables.h"
#include "MemoFile.h"
#include "TableByteMap.h"
#include "TableCopy.h"
#include "TableLayout.h"
#include "TableText.h"
#include "TempDir.h"
#include "uCodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelmora::testing::dbf;
using zelmora::ByteMap;
using zelmora::FileHandle;
using zelmora::OpenForReading;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;
namespace dbase = zelmora::dbase;
namespace fs = std::filesystem;

namespace {

ByteMap Inverting()
{
    ByteMap map{};
    for (std::size_t b = 0; b < map.size(); ++b)
        map[b] = static_cast<std::uint8_t>(~b);
    return map;
}

Bytes Inverted(Bytes bytes)
{
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(~b);
    return bytes;
}

dbase::TableCopyOutcome Copy(const TempDir& dir, const std::string& table, const dbase::TableMap& map)
{
    FileHandle in = OpenForReading((dir / table).string());
    const auto layout = dbase::ProbeTable(in);
    EXPECT_TRUE(layout);
    return dbase::WriteTableCopy(in, *layout, (dir / table).string(), (dir / ("w_" + table)).string(), map);
}

Bytes Slice(const Bytes& bytes, std::size_t at, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
}

} // namespace

// Records far apart (in different blocks of records) sharing a memo, and
// pointers into the middle of another memo: each memo is converted once,
// the pointers inside are left and counted, in every memo format.
TEST(MemoFile, EachMemoConvertedOnceAndPointersInsideAnotherKept)
{
    struct Case {
        const char* Name;
        std::uint8_t Version;
        MemoMaker::Kind Kind;
        const char* Extension;
        std::uint32_t BlockSize;
    };
    for (const Case& c : {Case{"dBASE III", 0x83, MemoMaker::Kind::Dbase3, ".dbt", 512},
                          Case{"dBASE IV", 0x8B, MemoMaker::Kind::Dbase4, ".dbt", 512},
                          Case{"FoxPro", 0xF5, MemoMaker::Kind::FoxPro, ".fpt", 64}}) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        MemoMaker memo(c.Kind, c.BlockSize);
        const Bytes longText(3 * c.BlockSize, 0xA5);   // over several blocks
        const std::uint32_t shared = memo.Add(longText);
        const std::uint32_t own = memo.Add(Of("\xB1\xB2 own"));
        const std::uint32_t inside = shared + 1;   // the long memo's second block
        // Wide records: a block of records holds a few hundred, so the first
        // and the last are converted apart.
        const std::vector<FieldSpec> fields = {{Of("TEXT"), 'C', 250}, {Of("NOTE"), 'M', 10}};
        std::vector<Record> records;
        for (int r = 0; r < 1200; ++r) {
            const std::uint32_t block = r == 0 || r == 1199 || r == 600 ? shared : r == 5 ? inside : r == 7 ? own : 0;
            records.push_back({false, {Text("", 250), Block10(block)}});
        }
        WriteBytes(dir / "t.dbf", MakeTable(c.Version, fields, records));
        const Bytes memoFile = memo.File();
        WriteBytes(dir / (std::string("t") + c.Extension), memoFile);

        const dbase::TableCopyOutcome outcome = Copy(dir, "t.dbf", Inverting());
        ASSERT_TRUE(outcome.Ok());
        EXPECT_EQ(outcome.Report.MemoBlocks, 2u);
        EXPECT_EQ(outcome.Report.OverlappingMemoPointers, 1u);
        EXPECT_EQ(outcome.Report.BadMemoPointers, 0u);
        EXPECT_TRUE(outcome.Report.AnythingKept());

        const Bytes copy = ReadBytes(outcome.MemoCopy);
        ASSERT_EQ(copy.size(), memoFile.size());
        const std::size_t lead = c.Kind == MemoMaker::Kind::Dbase3 ? 0 : 8;
        const std::size_t sharedText = shared * c.BlockSize + lead;
        EXPECT_EQ(Slice(copy, sharedText, longText.size()), Inverted(longText));
        EXPECT_EQ(Slice(copy, own * c.BlockSize + lead, 6), Inverted(Of("\xB1\xB2 own")));
        // Everything else as it was: leads, end marks, the header.
        Bytes expected = memoFile;
        for (std::size_t i = 0; i < longText.size(); ++i)
            expected[sharedText + i] = static_cast<std::uint8_t>(~expected[sharedText + i]);
        for (std::size_t i = 0; i < 6; ++i)
            expected[own * c.BlockSize + lead + i] = static_cast<std::uint8_t>(~expected[own * c.BlockSize + lead + i]);
        EXPECT_EQ(copy, expected);
    }
}

// dBASE III text without its end mark is no memo: it stays as it was, and
// so does any pointer after it.
TEST(MemoFile, TextWithoutEndMarkIsKept)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t good = memo.Add(Of("\xA1 good"));
    Bytes memoFile = memo.File();
    const std::uint32_t open = static_cast<std::uint32_t>(memoFile.size() / 512);
    memoFile.resize(memoFile.size() + 1500, 0xC3);   // runs to the end, no 0x1A
    WriteBytes(dir / "t.dbt", memoFile);
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("NOTE"), 'M', 10}},
                                        {{false, {Block10(open)}}, {false, {Block10(good)}}, {false, {Block10(open + 2)}}}));
    const dbase::TableCopyOutcome outcome = Copy(dir, "t.dbf", Inverting());
    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(outcome.Report.MemoBlocks, 1u);
    EXPECT_EQ(outcome.Report.BadMemoPointers, 2u);
    Bytes expected = memoFile;
    for (std::size_t i = 0; i < 6; ++i)
        expected[good * 512 + i] = static_cast<std::uint8_t>(~expected[good * 512 + i]);
    EXPECT_EQ(ReadBytes(outcome.MemoCopy), expected);
}

// The memo file is found by name in the table's folder: exactly, else in
// any letter case when only one entry matches; never a link, FIFO or folder.
TEST(MemoFile, FoundInTheTablesFolderOnly)
{
    using Found = dbase::MemoLookup::Found;
    struct Case {
        const char* Name;
        std::uint8_t Version;
        std::string Table;
        std::vector<std::string> Files;   // "name" a file, "name>target" a link, "name|" a FIFO, "name/" a folder
        Found What;
        std::string Leaf;
    };
    const std::vector<Case> cases = {
        {"exact", 0x83, "t.dbf", {"t.dbt", "T.DBT"}, Found::Opened, "t.dbt"},
        {"the table's letter case", 0x83, "T.DBF", {"T.DBT", "T.dbt"}, Found::Opened, "T.DBT"},
        {"lower case for any table", 0x83, "T.DBF", {"T.dbt", "t.DBT"}, Found::Opened, "T.dbt"},
        {"one in another case", 0x83, "t.dbf", {"T.Dbt"}, Found::Opened, "T.Dbt"},
        {"several in other cases", 0x83, "t.dbf", {"T.DBT", "T.dbt"}, Found::Several, "T.DBT, T.dbt"},
        {"FoxPro wants .fpt first", 0xF5, "t.dbf", {"t.dbt", "t.fpt"}, Found::Opened, "t.fpt"},
        {"dBASE wants .dbt first", 0x83, "t.dbf", {"t.dbt", "t.fpt"}, Found::Opened, "t.dbt"},
        {"none", 0x83, "t.dbf", {"u.dbt", "t.dbt.bak"}, Found::None, ""},
        {"a link", 0x83, "t.dbf", {"secret", "t.dbt>secret"}, Found::Refused, "t.dbt"},
        {"a FIFO", 0x83, "t.dbf", {"t.dbt|"}, Found::Refused, "t.dbt"},
        {"a folder", 0x83, "t.dbf", {"t.dbt/"}, Found::Refused, "t.dbt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const Bytes table = MakeTable(c.Version, {{Of("NOTE"), 'M', c.Version == 0xF5 ? std::uint8_t(4) : std::uint8_t(10)}}, {});
        WriteBytes(dir / c.Table, table);
        for (const std::string& file : c.Files) {
            if (const auto arrow = file.find('>'); arrow != std::string::npos)
                fs::create_symlink(file.substr(arrow + 1), dir / file.substr(0, arrow));
            else if (file.back() == '|')
                ASSERT_EQ(::mkfifo((dir / file.substr(0, file.size() - 1)).c_str(), 0600), 0);
            else if (file.back() == '/')
                fs::create_directory(dir / file.substr(0, file.size() - 1));
            else
                WriteBytes(dir / file, MemoMaker(MemoMaker::Kind::Dbase3).File());
        }
        const FileHandle folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const auto layout = dbase::ReadTableLayout(table, table.size());
        ASSERT_TRUE(layout);
        const dbase::MemoLookup found = dbase::OpenMemoBeside(folder.Fd(), c.Table, *layout);
        EXPECT_EQ(found.What, c.What);
        EXPECT_EQ(found.Leaf, c.Leaf);
        EXPECT_EQ(found.Handle.IsOpen(), c.What == Found::Opened);
        if (c.What == Found::Refused) {
            EXPECT_NE(found.Error.Reason(), zelmora::FileReason::None);
        }
    }

    // A table without memo fields needs none.
    TempDir dir;
    const Bytes table = MakeTable(0x03, {{Of("C"), 'C', 4}}, {});
    WriteBytes(dir / "t.dbt", MemoMaker(MemoMaker::Kind::Dbase3).File());
    const FileHandle folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(dbase::OpenMemoBeside(folder.Fd(), "t.dbf", *dbase::ReadTableLayout(table, table.size())).What,
              Found::NotNeeded);
}

// A linked memo file is refused and nothing is written; a memo file's copy
// gets its own permission bits, not its table's.
TEST(MemoFile, CopyNeverReadThroughALinkAndKeepsTheMemosMode)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t block = memo.Add(Of("\xA5 secret"));
    WriteBytes(dir / "secret", memo.File());
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("NOTE"), 'M', 10}}, {{false, {Block10(block)}}}));
    fs::create_symlink("secret", dir / "t.dbt");
    dbase::TableCopyOutcome outcome = Copy(dir, "t.dbf", Inverting());
    EXPECT_EQ(outcome.Result, dbase::TableCopyOutcome::Status::MemoRefused);
    EXPECT_FALSE(fs::exists(dir / "w_t.dbf"));
    EXPECT_FALSE(fs::exists(dir / "w_t.dbt"));

    fs::remove(dir / "t.dbt");
    fs::rename(dir / "secret", dir / "t.dbt");
    ::chmod((dir / "t.dbt").c_str(), 0600);
    ::chmod((dir / "t.dbf").c_str(), 0644);
    outcome = Copy(dir, "t.dbf", Inverting());
    ASSERT_TRUE(outcome.Ok());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "w_t.dbt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The sample for naming the page comes from the first MiB of the table and
// of its memo file, however blank they are.
TEST(TableSample, ReadsTheFirstMibOfEachFileOnly)
{
    TempDir dir;
    const std::uint32_t records = 12000;   // 100 bytes each: 1.2 MB
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t nearMemo = memo.Add(Of("\xB5\xB6 near"));
    std::uint32_t farMemo = 0;
    while (farMemo * 512 < (1u << 20) + 4096)
        farMemo = memo.Add(Bytes(400, ' '));
    farMemo = memo.Add(Of("\xC5\xC6 far"));
    std::vector<Record> rows;
    for (std::uint32_t r = 0; r < records; ++r) {
        const bool late = r >= 11000;   // past the first MiB
        rows.push_back({false, {Text(late ? Of("\xD5\xD6 late") : Bytes{}, 89), Block10(r == 1 ? nearMemo : r == 2 ? farMemo : 0)}});
    }
    const Bytes table = MakeTable(0x83, {{Of("TEXT"), 'C', 89}, {Of("NOTE"), 'M', 10}}, rows);
    WriteBytes(dir / "t.dbf", table);
    WriteBytes(dir / "t.dbt", memo.File());

    const FileHandle in = OpenForReading((dir / "t.dbf").string());
    const FileHandle memoIn = OpenForReading((dir / "t.dbt").string());
    const auto layout = dbase::ProbeTable(in);
    ASSERT_TRUE(layout);
    const Bytes sample = dbase::TableTextSample(in, 0, *layout, &memoIn, zelmora::dbase::MemoFormat::Dbase3, 1 << 20);
    const auto holds = [&sample](const Bytes& text) {
        return std::search(sample.begin(), sample.end(), text.begin(), text.end()) != sample.end();
    };
    EXPECT_TRUE(holds(Of("\xB5\xB6 near")));
    EXPECT_FALSE(holds(Of("\xC5\xC6 far")));
    EXPECT_FALSE(holds(Of("\xD5\xD6 late")));
}

// NUL pads a character field: it stays NUL with a page that maps 0x00 to
// something else (ADOS), in the fields and in the memos.
TEST(TableText, NulPaddingStaysNul)
{
    const std::optional<dbase::TableMap> ados = dbase::TableByteMap(zelmora::SourcePage::Ados);
    ASSERT_TRUE(ados);
    zelmora::CodePageTable page{};
    zelmora::BuildCodePageTable(3, page);
    ASSERT_NE(zelmora::MakeByteMap(page)[0], 0) << "the case needs a page that maps 0x00";
    EXPECT_EQ(ados->Bytes[0], 0);

    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t block = memo.Add(Bytes{0xA5, 0x00, 0xA6});
    WriteBytes(dir / "t.dbt", memo.File());
    Bytes padded(10, 0x00);
    padded[0] = 0xA5;
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("NAME"), 'C', 10}, {Of("NOTE"), 'M', 10}},
                                        {{false, {Bytes(10, 0x00), Block10(block)}}, {false, {padded, Block10(0)}}}));
    const dbase::TableCopyOutcome outcome = Copy(dir, "t.dbf", *ados);
    ASSERT_TRUE(outcome.Ok());
    const Bytes copy = ReadBytes(dir / "w_t.dbf");
    const std::size_t header = 32 + 2 * 32 + 1;
    EXPECT_EQ(Slice(copy, header + 1, 10), Bytes(10, 0x00));
    EXPECT_EQ(Slice(copy, header + 21 + 2, 9), Bytes(9, 0x00));
    EXPECT_EQ(copy[header + 21 + 1], ados->Bytes[0xA5]);
    const Bytes memoCopy = ReadBytes(dir / "w_t.dbt");
    EXPECT_EQ(Slice(memoCopy, block * 512, 3), (Bytes{ados->Bytes[0xA5], 0x00, ados->Bytes[0xA6]}));

    // What a reader sees: an empty field, not marks.
    int status = 0;
    const std::string seen = RunCommand("/usr/bin/python3 -c 'import dbfread,sys; "
                                        "t=dbfread.DBF(sys.argv[1], encoding=\"cp1256\", char_decode_errors=\"strict\"); "
                                        "print([r[\"NAME\"] for r in t])' "
                                            + (dir / "w_t.dbf").string(),
                                        status);
    if (status == 0) {
        EXPECT_EQ(seen.substr(0, 6), "['', '");
    }
}

// Characters Windows-1256 has no place for are written as "?" and counted,
// with the offset of the first: IBM864's lam-alef ligatures cannot grow in
// a field of fixed width. In the table first, else in the memo file.
TEST(TableText, LostCharactersCountedWithTheFirst)
{
    const std::optional<dbase::TableMap> ibm864 = dbase::TableByteMap(zelmora::SourcePage::Ibm864);
    ASSERT_TRUE(ibm864);
    EXPECT_TRUE(ibm864->Lost[0x9D]);   // lam-alef
    EXPECT_EQ(ibm864->Bytes[0x9D], '?');
    EXPECT_FALSE(ibm864->Lost['?']);
    EXPECT_FALSE(ibm864->Lost[0x00]);

    struct Case {
        const char* Name;
        Bytes Field;
        Bytes Memo;
        std::uint64_t Count;
        bool InMemo;
        std::uint64_t FirstAt;
    };
    const std::size_t header = 32 + 2 * 32 + 1;
    const std::vector<Case> cases = {
        {"table and memo", Of("ab\x9D\x9E?"), Of("\x9D x"), 3, false, header + 1 + 2},
        {"memo alone", Of("ab? "), Of("xy \xF9"), 1, true, 512 + 3},
        {"none", Of("ab? "), Of("?"), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        MemoMaker memo(MemoMaker::Kind::Dbase3);
        const std::uint32_t block = memo.Add(c.Memo);
        WriteBytes(dir / "t.dbt", memo.File());
        WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("NAME"), 'C', 6}, {Of("NOTE"), 'M', 10}},
                                            {{false, {Text(c.Field, 6), Block10(block)}}}));
        const dbase::TableCopyOutcome outcome = Copy(dir, "t.dbf", *ibm864);
        ASSERT_TRUE(outcome.Ok());
        EXPECT_EQ(outcome.Report.Unrepresentable, c.Count);
        EXPECT_EQ(outcome.Report.FirstUnrepresentableInMemo, c.InMemo);
        EXPECT_EQ(outcome.Report.FirstUnrepresentableAt, c.FirstAt);
    }
}
