// "Save As..." of a dBASE table: the copy keeps the table's structure, its
// memo file goes beside the copy under the copy's name, and what was kept as
// it was is said in the window, in English and in Arabic.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "DbaseTables.h"
#include "StandardPages.h"
#include "TableByteMap.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

#include <filesystem>

namespace zelmora {
namespace {

using namespace zelmora::testing;
using namespace zelmora::testing::dbf;

dbf::Map NafithaMap()
{
    CodePageTable table{};
    BuildCodePageTable(1, table);
    return MakeByteMap(table);
}

class SaveTableTest : public DocumentWindowTest {
protected:
    // A FoxPro table of two records with an .fpt memo file; the last memo
    // pointer points past the memo file's end when Spoilt.
    void MakeTable(bool spoilt)
    {
        MemoMaker memo(MemoMaker::Kind::FoxPro);
        const std::uint32_t block = memo.Add(KitabNafitha);
        const std::vector<FieldSpec> fields = {{Of("NAME"), 'C', 6}, {Of("N"), 'N', 4}, {Of("M"), 'M', 10}};
        WriteBytes(dir / "t.dbf", dbf::MakeTable(0xF5, fields,
                                                 {{false, {Text(KitabNafitha, 6), Number(42, 4), Block10(block)}},
                                                  {true, {Text(KitabNafitha, 6), Number(-1, 4), Block10(spoilt ? 999 : block)}}}));
        WriteBytes(dir / "T.FPT", memo.File());
    }
};

TEST_F(SaveTableTest, TheCopyAndItsMemoFileReadBackConverted)
{
    MakeTable(false);
    w.OpenFile(Path(dir / "t.dbf"));
    Pick(1);
    SaveAs(Path(dir / "copy.dbf"));
    EXPECT_TRUE(messages.Shown.empty());
    ASSERT_TRUE(std::filesystem::exists(dir / "copy.FPT"));
    EXPECT_EQ(DbfreadDump(dir / "copy.dbf", false), ConvertedDbfreadDump(DbfreadDump(dir / "t.dbf", true), NafithaMap()));
    EXPECT_NE(DbfreadDump(dir / "copy.dbf", false).find("s:" + std::string("dfcac7c8")), std::string::npos);
}

TEST_F(SaveTableTest, WhatWasKeptIsSaidInTheWindowsLanguage)
{
    MakeTable(true);
    w.OpenFile(Path(dir / "t.dbf"));
    Pick(1);
    const QString dest = Path(dir / "copy.dbf");
    SaveAs(dest);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text,
              QStringLiteral("The table was saved with its structure kept, but part of it is as it was:| \"") + Isolated(dest)
                  + QStringLiteral("\"\n Memo pointers that point outside its memo file or past its end: 1. Those memos "
                                   "were kept as they were."));
    EXPECT_TRUE(std::filesystem::exists(dir / "copy.dbf"));

    // No memo file at all; in Arabic.
    std::filesystem::remove(dir / "T.FPT");
    LoadArabicStrings();
    messages.Shown.clear();
    SaveAs(dest);
    LoadEnglishStrings();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].Text.startsWith(QString::fromUtf16(u"تم حفظ الجدول"))) << messages.Shown[0].Text.toStdString();
    EXPECT_TRUE(messages.Shown[0].Text.contains(QString::fromUtf16(u"لا يوجد ملف مذكرات")));
}

TEST_F(SaveTableTest, AMemoCopyThatCannotBeWrittenLeavesNeitherCopy)
{
    MakeTable(false);
    std::filesystem::create_directory(dir / "copy.FPT");
    w.OpenFile(Path(dir / "t.dbf"));
    Pick(1);
    SaveAs(Path(dir / "copy.dbf"));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, QStringLiteral("Cannot save the file:| \"") + Isolated(Path(dir / "copy.FPT"))
                                          + QStringLiteral("\"\n It is a folder."));
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.dbf"));
}

} // namespace
} // namespace zelmora

namespace zelmora {
namespace {

using namespace zelmora::testing;
using namespace zelmora::testing::dbf;

// Arabic words in IBM864: each Windows-1256 letter by a byte that a table
// converts to it.
Bytes Ibm864Words()
{
    const std::optional<dbase::TableMap> map = dbase::TableByteMap(SourcePage::Ibm864);
    std::vector<int> byteFor(256, -1);
    for (int b = 255; b >= 0x80; --b)
        byteFor[map->Bytes[static_cast<std::size_t>(b)]] = b;
    // "كتاب المدينة القديمة" in Windows-1256
    const Bytes windows = Of("\xDF\xCA\xC7\xC8 \xC7\xE1\xE3\xCF\xED\xE4\xC9 \xC7\xE1\xDE\xCF\xED\xE3\xC9");
    Bytes out;
    for (const std::uint8_t c : windows)
        out.push_back(c == ' ' ? ' ' : static_cast<std::uint8_t>(byteFor[c]));
    return out;
}

class TableInStandardPageTest : public DocumentWindowTest {};

// A table read as a standard page keeps its structure on Save As, as the
// command line keeps it, and Detect Code Page judges it by its text alone,
// as the command line does.
TEST_F(TableInStandardPageTest, SaveAsAndDetectAgreeWithTheCommandLine)
{
    const Bytes words = Ibm864Words();
    MemoMaker memo(MemoMaker::Kind::Dbase3);
    std::vector<Record> rows;
    for (int r = 0; r < 12; ++r)
        rows.push_back({false, {Text(words, 40), Number(r, 4), Block10(memo.Add(words))}});
    WriteBytes(dir / "t.dbf", dbf::MakeTable(0x83, {{Of("NAME"), 'C', 40}, {Of("N"), 'N', 4}, {Of("M"), 'M', 10}}, rows));
    WriteBytes(dir / "t.dbt", memo.File());
    std::filesystem::create_directory(dir / "cli");
    int status = 0;
    RunCommand(std::string("'") + ZELMORA_CLI_PATH + "' -f IBM864 -d '" + (dir / "cli").string() + "' '"
                   + (dir / "t.dbf").string() + "' 2>&1",
               status);
    ASSERT_EQ(status, 0);

    w.OpenFile(Path(dir / "t.dbf"));
    Pick(static_cast<int>(SourcePage::Ibm864));
    SaveAs(Path(dir / "w_t.dbf"));
    EXPECT_TRUE(messages.Shown.empty()) << messages.Shown.front().Text.toStdString();
    const Bytes copy = ReadBytes(dir / "w_t.dbf");
    ASSERT_GT(copy.size(), 30u);
    EXPECT_EQ(copy[0], 0x83) << "the version byte is kept";
    EXPECT_EQ(copy[29], 0x7E) << "the language driver says Windows-1256";
    EXPECT_EQ(copy, ReadBytes(dir / "cli" / "t.dbf"));
    EXPECT_EQ(ReadBytes(dir / "w_t.dbt"), ReadBytes(dir / "cli" / "t.dbt"));

    const std::string detected = RunCommand(std::string("'") + ZELMORA_CLI_PATH + "' --detect '" + (dir / "t.dbf").string() + "'", status);
    const std::string page = detected.substr(0, detected.find('\t'));
    Pick(0);
    messages.Shown.clear();
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    if (messages.Shown.empty()) {
        EXPECT_EQ(NameOf(static_cast<SourcePage>(w.cmpCodePage->currentIndex())), page);
    } else {
        EXPECT_TRUE(messages.Shown[0].Text.contains(QString::fromStdString(page))) << messages.Shown[0].Text.toStdString();
    }
}

} // namespace
} // namespace zelmora
