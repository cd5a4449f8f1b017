// "Save As..." of a dBASE table: the copy keeps the table's structure, its
// memo file goes beside the copy under the copy's name, and what was kept as
// it was is said in the window, in English and in Arabic.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "DbaseTables.h"
#include "uLocal_Zelmora.h"

#include <QAction>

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
