// zelmora-convert and dBASE tables end to end: a table keeps its structure
// and takes its memo file along wherever the copy has a name; -o and
// standard output get the table alone; --raw and files that are no table
// convert byte for byte; --detect and -f auto read a table's text only.

#include "CliRunner.h"
#include "DbaseTables.h"
#include "Fixtures.h"
#include "StandardPages.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelmora::clitest;
using namespace zelmora::testing::dbf;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

Map MapOf(zelmora::CodePageIndex page)
{
    zelmora::CodePageTable table{};
    zelmora::BuildCodePageTable(page, table);
    return zelmora::MakeByteMap(table);
}

// Words of a letter in Windows-1256, written in a page of the list: each
// byte by one that converts to it.
Bytes WordsIn(zelmora::CodePageIndex page)
{
    const std::string letter = "\u0623\u0647\u0644\u0627 \u0648\u0633\u0647\u0644\u0627 \u0648\u0635\u0644\u0646\u064A "
                               "\u0643\u062A\u0627\u0628\u0643 \u0627\u0644\u0623\u062E\u064A\u0631 \u0648\u0642\u0631"
                               "\u0623\u062A\u0647 \u0645\u0639 \u0623\u0633\u0631\u062A\u064A \u0641\u064A \u0627\u0644"
                               "\u0645\u0633\u0627\u0621 \u0643\u0627\u0646\u062A \u0627\u0644\u0631\u062D\u0644\u0629 "
                               "\u0625\u0644\u0649 \u0627\u0644\u0645\u062F\u064A\u0646\u0629 \u0627\u0644\u0642\u062F"
                               "\u064A\u0645\u0629 \u062C\u0645\u064A\u0644\u0629";
    zelmora::SourceDecoder decoder(zelmora::SourcePage::Utf8, zelmora::TargetEncoding::Cp1256);
    const auto windows = decoder.Convert(reinterpret_cast<const std::uint8_t*>(letter.data()), letter.size());
    const Map map = MapOf(page);
    std::vector<int> byteFor(256, -1);
    for (int b = 255; b >= 0; --b) {
        const auto to = map[static_cast<std::size_t>(b)];
        if (byteFor[to] == -1 || to == b)
            byteFor[to] = b;
    }
    Bytes out;
    for (const std::uint8_t c : windows) {
        if (byteFor[c] >= 0)
            out.push_back(static_cast<std::uint8_t>(byteFor[c]));
    }
    return out;
}

// A dBASE III table with a memo file: names, numbers, dates, logicals and
// memos; the text from the letter in Page.
void MakeTableWithMemo(const fs::path& folder, zelmora::CodePageIndex page, const std::string& stem = "t",
                       int records = 8)
{
    const Bytes words = WordsIn(page);
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    std::vector<Record> rows;
    for (int r = 0; r < records; ++r) {
        const std::size_t from = static_cast<std::size_t>(r * 13) % (words.size() - 40);
        const Bytes name(words.begin() + static_cast<std::ptrdiff_t>(from), words.begin() + static_cast<std::ptrdiff_t>(from + 24));
        const std::uint32_t block = memo.Add(Bytes(words.begin() + static_cast<std::ptrdiff_t>(from), words.end()));
        rows.push_back({r == 2, {Text(name, 30), Number(r * 7 - 3, 6), Of("2023112" + std::to_string(r % 10)),
                                 Of(r % 2 ? "T" : "F"), Block10(block)}});
    }
    WriteBytes(folder / (stem + ".dbf"),
               MakeTable(0x83, {{Of("NAME"), 'C', 30}, {Of("N"), 'N', 6}, {Of("D"), 'D', 8}, {Of("L"), 'L', 1}, {Of("NOTE"), 'M', 10}},
                         rows));
    WriteBytes(folder / (stem + ".dbt"), memo.File());
}

void ExpectReadAsConverted(const fs::path& original, const fs::path& converted, const Map& map)
{
    EXPECT_EQ(DbfreadDump(converted, false), ConvertedDbfreadDump(DbfreadDump(original, true), map));
}

} // namespace

TEST(CliTable, BesideAndOutputFolderWriteTableAndMemo)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 1);
    CliRun run = RunCli({"-f", "NAFITHA", "--beside", (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    ASSERT_TRUE(fs::exists(dir / "w_t.dbt"));
    ExpectReadAsConverted(dir / "t.dbf", dir / "w_t.dbf", MapOf(1));

    // The memo file among the inputs (a whole folder's files, say) goes with
    // its table, in whatever order.
    fs::create_directory(dir / "out");
    run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "t.dbt").string(), (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "zelmora-convert: " + (dir / "t.dbt").string() + ": converted with its table "
                           + (dir / "t.dbf").string() + "\n");
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"t.dbf", "t.dbt"}));
    EXPECT_EQ(ReadBytes(dir / "out" / "t.dbf"), ReadBytes(dir / "w_t.dbf"));
    EXPECT_EQ(ReadBytes(dir / "out" / "t.dbt"), ReadBytes(dir / "w_t.dbt"));
}

TEST(CliTable, OutputFileAndStandardOutputGetTheTableAlone)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 2);
    ASSERT_EQ(RunCli({"-f", "SAKHR", "--beside", (dir / "t.dbf").string()}).ExitCode, 0);
    const Bytes expected = ReadBytes(dir / "w_t.dbf");

    CliRun run = RunCli({"-f", "SAKHR", "-o", (dir / "one.dbf").string(), (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Err.find("t.dbf: its memo file " + (dir / "t.dbt").string() + " was not converted"), std::string::npos)
        << run.Err;
    EXPECT_EQ(ReadBytes(dir / "one.dbf"), expected);
    EXPECT_FALSE(fs::exists(dir / "one.dbt"));

    run = RunCli({"-f", "SAKHR", (dir / "t.dbf").string()});
    EXPECT_EQ(AsBytes(run.Out), expected);
    EXPECT_NE(run.Err.find("was not converted"), std::string::npos);

    // A table redirected to standard input is still a table.
    CliIo io;
    io.InFile = (dir / "t.dbf").string();
    run = RunCli({"-f", "SAKHR"}, io);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(AsBytes(run.Out), expected);
}

TEST(CliTable, RawAndFilesThatAreNoTablesConvertByteForByte)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 1);
    const Bytes table = ReadBytes(dir / "t.dbf");
    CliRun run = RunCli({"-f", "NAFITHA", "--raw", (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(AsBytes(run.Out), ThroughTable(1, table));

    // A file named like a table is no table by its name.
    Bytes fake = AsBytes("\x03 this is a letter, not a table \r\n");
    fake.insert(fake.end(), {0xA5, 0xA6, 0x00, 0x1A});
    WriteBytes(dir / "fake.dbf", fake);
    run = RunCli({"-f", "NAFITHA", "--beside", (dir / "fake.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "w_fake.dbf"), ThroughTable(1, fake));
}

// A single-byte standard page converts a table too: each byte of its text
// as the same byte converts alone.
TEST(CliTable, SingleByteStandardPages)
{
    TempDir dir;
    const Bytes text = {0xC1, 0xC2, 0xC3, 0xC7, 0xC8, 0x20, 0xCA, 0xCB, 0xCC};
    WriteBytes(dir / "t.dbf", MakeTable(0x03, {{Of("C"), 'C', 9}, {Of("N"), 'N', 2}}, {{false, {text, Of("42")}}}));
    for (const char* page : {"IBM864", "ISO-8859-6", "CP720"}) {
        SCOPED_TRACE(page);
        const CliRun alone = RunCli({"-f", page}, InputText(AsString(text)));
        ASSERT_EQ(alone.Out.size(), text.size());
        const CliRun run = RunCli({"-f", page, (dir / "t.dbf").string()});
        // Characters with no place in Windows-1256 are lost alike, said alike
        // (the table's byte counted in its file).
        EXPECT_EQ(run.ExitCode, alone.ExitCode) << run.Err;
        if (alone.ExitCode != 0) {
            const std::string said = alone.Err.substr(alone.Err.find("standard input: ") + 16);
            const std::string count = said.substr(0, said.find(" characters"));
            EXPECT_NE(run.Err.find("t.dbf: " + count + " characters could not be converted, the first at byte 98 "
                                   "(written as \"?\")"), std::string::npos) << run.Err;
        }
        const Bytes table = AsBytes(run.Out);
        ASSERT_EQ(table.size(), 32 + 2 * 32 + 1 + 12 + 1u);
        EXPECT_EQ(Bytes(table.end() - 12, table.end() - 3), AsBytes(alone.Out));
        EXPECT_EQ(Bytes(table.end() - 3, table.end()), AsBytes("42\x1a"));
    }
}

TEST(CliTable, DetectionReadsTheTextOnly)
{
    TempDir dir;
    for (const auto& [page, name] : {std::pair{2, "SAKHR"}, std::pair{5, "APTEC"}}) {
        MakeTableWithMemo(dir.path(), page, name, 30);
        const std::string table = (dir / (std::string(name) + ".dbf")).string();
        CliRun run = RunCli({"--detect", table});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out.substr(0, run.Out.find('\t')), name) << run.Out;

        run = RunCli({"-f", "auto", "--beside", table});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_NE(run.Err.find(std::string("converted from ") + name + " (detected"), std::string::npos) << run.Err;
        ExpectReadAsConverted(table, dir / (std::string("w_") + name + ".dbf"), MapOf(page));
    }
}

TEST(CliTable, WhatIsKeptIsSaidAndWhatCannotBeKeptIsRefused)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 1);
    // The last record cut off, bytes after the records, a memo pointer past
    // the memo file's end.
    Bytes table = ReadBytes(dir / "t.dbf");
    Bytes longer = table;
    longer.insert(longer.end(), {'x', 'y'});
    WriteBytes(dir / "long.dbf", longer);
    table.resize(table.size() - 10);
    WriteBytes(dir / "cut.dbf", table);
    Bytes memo = ReadBytes(dir / "t.dbt");
    memo.resize(memo.size() - 512 * 3);
    WriteBytes(dir / "cut.dbt", memo);

    CliRun run = RunCli({"-f", "NAFITHA", "--beside", (dir / "cut.dbf").string(), (dir / "long.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    const std::string cut = (dir / "cut.dbf").string();
    EXPECT_NE(run.Err.find(cut + ": the table ends short: 1 record the header counts are missing; the whole records "
                                 "were converted, 47 bytes of a cut-off record kept as they were"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find(cut + ": 2 memo pointers point outside cut.dbt or past its end; left as they were"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find((dir / "long.dbf").string() + ": 2 bytes after the records kept as they were"),
              std::string::npos)
        << run.Err;
    EXPECT_TRUE(fs::exists(dir / "w_cut.dbt"));

    // Field widths cannot hold UTF-8.
    run = RunCli({"-f", "NAFITHA", "-t", "utf-8", "--beside", (dir / "long.dbf").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("long.dbf: a dBASE table keeps its fields' widths"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--raw"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir / "w_long.dbf").size(), longer.size());   // the earlier copy, untouched
}

// The memo file is read only as a file of its own beside the table: one
// planted as a link to a secret is refused and nothing is written; a memo
// copy keeps the memo's own permission bits.
TEST(CliTable, MemoFileNeverReadThroughALink)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 1);
    fs::rename(dir / "t.dbt", dir / "secret");
    fs::permissions(dir / "secret", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir / "secret", dir / "t.dbt");
    CliRun run = RunCli({"-f", "NAFITHA", "--beside", (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find((dir / "t.dbt").string() + ": refused as the memo file of " + (dir / "t.dbf").string()
                           + ": a symbolic link"),
              std::string::npos)
        << run.Err;
    EXPECT_FALSE(fs::exists(dir / "w_t.dbt"));
    EXPECT_FALSE(fs::exists(dir / "w_t.dbf"));

    fs::remove(dir / "t.dbt");
    fs::rename(dir / "secret", dir / "t.dbt");
    fs::permissions(dir / "t.dbf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                       | fs::perms::others_read);
    run = RunCli({"-f", "NAFITHA", "--beside", (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(fs::status(dir / "w_t.dbt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(dir / "w_t.dbf").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A memo file named before its table is said to go with it only once the
// table was converted.
TEST(CliTable, MemoNamedFirstGoesOnlyWithAConvertedTable)
{
    TempDir dir;
    MakeTableWithMemo(dir.path(), 1);
    const CliRun run = RunCli({"-f", "UTF-8", "--beside", (dir / "t.dbt").string(), (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err.find("converted with its table"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find((dir / "t.dbt").string() + ": not converted: it goes with its table "
                           + (dir / "t.dbf").string() + ", which was not converted"),
              std::string::npos)
        << run.Err;
    EXPECT_FALSE(fs::exists(dir / "w_t.dbt"));
}

// Characters Windows-1256 lacks fail the run as for text; the first one's
// byte is named in its file (here the memo file: the table holds none).
TEST(CliTable, LostCharactersAreReported)
{
    TempDir dir;
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    const std::uint32_t block = memo.Add(Of("ab \x9D\x9E"));   // IBM864's lam-alef ligatures
    WriteBytes(dir / "t.dbt", memo.File());
    WriteBytes(dir / "t.dbf", MakeTable(0x83, {{Of("NAME"), 'C', 4}, {Of("NOTE"), 'M', 10}},
                                        {{false, {Of("ab? "), Block10(block)}}}));
    const CliRun run = RunCli({"-f", "IBM864", "--beside", (dir / "t.dbf").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: " + (dir / "t.dbf").string()
                           + ": 2 characters could not be converted, the first at byte 515 of t.dbt (written as \"?\")\n");
    EXPECT_EQ(ReadBytes(dir / "w_t.dbt")[512 + 3], '?');
}

// A memo copy obeys the rules of every copy: it never lands on an input or
// on a copy the same run wrote; the table is then refused whole.
TEST(CliTable, MemoCopiesNeverOverwriteInputsOrOtherCopies)
{
    TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::create_directories(dir / "out");
    WriteBytes(dir / "a" / "t.dbt", Of("a text file that only looks like a memo file\n"));
    MakeTableWithMemo(dir / "b", 1);
    const Bytes note = ReadBytes(dir / "a" / "t.dbt");
    WriteBytes(dir / "b" / "w_t.dbt", note);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        fs::path Kept;        // a file the run must leave as it is
        Bytes KeptBytes;
        fs::path RefusedTable;   // the table copy that must not appear
    };
    const Case cases[] = {
        {"a text file's copy first",
         {"-f", "1", "-d", (dir / "out").string(), (dir / "a" / "t.dbt").string(), (dir / "b" / "t.dbf").string()},
         dir / "out" / "t.dbt", {}, dir / "out" / "t.dbf"},
        {"an input in the memo copy's place",
         {"-f", "1", "--beside", (dir / "b" / "t.dbf").string(), (dir / "b" / "w_t.dbt").string()},
         dir / "b" / "w_t.dbt", note, dir / "b" / "w_t.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            fs::remove(entry.path());
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Err.find("refused: the output"), std::string::npos) << run.Err;
        if (!c.KeptBytes.empty()) {
            EXPECT_EQ(ReadBytes(c.Kept), c.KeptBytes);
        } else {
            EXPECT_EQ(ReadBytes(c.Kept).size(), note.size()) << "the text file's copy stays";
        }
        if (!c.RefusedTable.empty()) {
            EXPECT_FALSE(fs::exists(c.RefusedTable));
        }
    }

    // Two tables t.dbf and t.DBF from two folders, each with its t.dbt: the
    // second one's memo copy would land on the first one's.
    fs::create_directories(dir / "c");
    MakeTableWithMemo(dir / "c", 1);
    fs::rename(dir / "c" / "t.dbf", dir / "c" / "t.DBF");
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        fs::remove(entry.path());
    const CliRun run
        = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "b" / "t.dbf").string(), (dir / "c" / "t.DBF").string()});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"t.dbf", "t.dbt"})) << run.Err;
    if (FilesIn(dir / "out").size() == 2) {
        EXPECT_EQ(ReadBytes(dir / "out" / "t.dbt").size(), ReadBytes(dir / "b" / "t.dbt").size());
    }
}
