/*
 * Checks the global table of localized strings, read by numeric id through GetLocalString and
 * rewritten in place by LoadEnglishStrings and LoadArabicStrings, which also set CurrentLanguage.
 * Lookup starts from a sentinel text, so a test can tell a missing id from a found one. The
 * fixture reloads English after each test, so the global state a test leaves behind does not reach
 * the next one. The tests cover texts by id in both languages, ids and keys that stay fixed across
 * loads, empty slots past LoadedStringsCount, and unique ids.
 */
#include "uLocal_Zelmora.h"

#include <gtest/gtest.h>

#include <QString>

namespace zelmora {
namespace {

// GetLocalString leaves the text alone when it finds no entry, so the result still equals start;
// for example, Lookup(1000) returns "untouched" in both languages.
QString Lookup(std::int32_t id, const QString& start = QStringLiteral("untouched"))
{
    QString text = start;
    GetLocalString(id, text);
    return text;
}

class LocalStringsTest : public ::testing::Test {
protected:
    // The table and CurrentLanguage are global, so a test that ends in Arabic would change what
    // every later test sees.
    void TearDown() override { LoadEnglishStrings(); }
};

TEST_F(LocalStringsTest, HoldsEnglishBeforeAnyWindowExists)
{
    // The first test of the suite: nothing has loaded a language yet, the
    // table was filled when the program started.
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(Lookup(20100), QStringLiteral("File"));
    EXPECT_EQ(Lookup(120), QStringLiteral("Zelmora"));
}

struct LookupCase {
    std::int32_t id;
    // The same holds for arabic. An empty u"" is different: it is an entry whose text is empty, as
    // id 0 shows.
    const char16_t* english;  // nullptr: the caller's text stays
    const char16_t* arabic;
};

// Ids 101 and 120 read the same in both languages, 102 differs ("0" against "1"), and 105, -1 and
// 1000 have no entry in either.
const LookupCase LookupCases[] = {
    {0, u"", u""},
    {101, u"Zelmora", u"Zelmora"},
    {102, u"0", u"1"},
    {105, nullptr, nullptr},
    {-1, nullptr, nullptr},
    {120, u"Zelmora", u"Zelmora"},
    {20601, u"About Zelmora", u"عن Zelmora"},
    {10103, u"&Ok", u"موافق&"},
    {10104, u"&Cancel", u"إل&غاء الأمر"},
    {20301, u"Word Wrap", u"إلتفاف النصّ"},
    {501, u"The file is too large.| only portion of the file will be displayed; still you can convert and save the whole file.",
     u"الملف كبير جدا.| سيتم عرض جزءا منه فقط ؛  ومع ذلك يمكن تحويل وحفظ الملف بالكامل."},
    {504, u"Cannot save the file", u"تعذر حفظ الملف"},
    {505, u"Cannot open the file", u"تعذر فتح الملف"},
    {512, u"It is a folder.", u"إنه مجلد."},
    {519, u"The file being converted cannot be read.", u"تعذرت قراءة الملف الجاري تحويله."},
    {1000, nullptr, nullptr},
};

TEST_F(LocalStringsTest, TextsByIdInBothLanguages)
{
    for (const std::uint8_t language : {0, 1}) {
        language == 1 ? LoadArabicStrings() : LoadEnglishStrings();
        EXPECT_EQ(CurrentLanguage, language);
        for (const LookupCase& c : LookupCases) {
            const char16_t* expected = language == 1 ? c.arabic : c.english;
            // A null expectation becomes the sentinel, so an id that is wrongly found fails.
            const QString want = expected ? QString::fromUtf16(expected) : QStringLiteral("untouched");
            EXPECT_EQ(Lookup(c.id), want) << "id " << c.id << " language " << int(language);
        }
    }
}

TEST_F(LocalStringsTest, ArabicThenEnglishLeavesEnglishEverywhereAndTheRestUntouched)
{
    LoadEnglishStrings();
    // This copy is taken after an explicit English load, so it does not depend on what earlier
    // tests loaded.
    const auto english = LocalStrings;
    LoadArabicStrings();
    EXPECT_EQ(Lookup(20100), QString::fromUtf16(u"ملف"));
    LoadEnglishStrings();
    EXPECT_EQ(CurrentLanguage, 0);
    // Every slot must equal the snapshot, so the English load has to overwrite all of the Arabic
    // texts, not merge with them.
    for (int slot = 0; slot < LocalStringsCount; ++slot) {
        EXPECT_EQ(LocalStrings[slot].Id, english[slot].Id) << slot;
        EXPECT_EQ(LocalStrings[slot].Key, english[slot].Key) << slot;
        EXPECT_EQ(LocalStrings[slot].Text, english[slot].Text) << slot;
    }
    // Slots past LoadedStringsCount have no entry in either language and stay zeroed through both
    // loads.
    for (int slot = LoadedStringsCount; slot < LocalStringsCount; ++slot) {
        EXPECT_EQ(LocalStrings[slot].Id, 0) << slot;
        EXPECT_TRUE(LocalStrings[slot].Key.isEmpty()) << slot;
        EXPECT_TRUE(LocalStrings[slot].Text.isEmpty()) << slot;
    }
}

TEST_F(LocalStringsTest, SlotsKeepTheirIdsAndKeys)
{
    struct SlotCase {
        int slot;
        std::int32_t id;
        const char* key;
    };
    const SlotCase cases[] = {
        {0, 101, "ApplicationName"}, {2, 103, "Verunak"},      {5, 120, "MainFormCaption"},
        {26, 20300, "[Format"},      {27, 20301, "[Wordwrap"}, {28, 20302, "[Font"},
        {33, 20601, "About"},        {34, 504, "MsgCannotSaveFile"}, {35, 505, "MsgCannotOpenFile"},
    };
    for (const std::uint8_t language : {1, 0}) {
        language == 1 ? LoadArabicStrings() : LoadEnglishStrings();
        for (const SlotCase& c : cases) {
            EXPECT_EQ(LocalStrings[c.slot].Id, c.id) << c.slot;
            EXPECT_EQ(LocalStrings[c.slot].Key, QString::fromLatin1(c.key)) << c.slot;
        }
    }
    // The key "[Format" starts with a bracket, but the English text of 20300 is plain "Format".
    EXPECT_EQ(Lookup(20300), QStringLiteral("Format"));
}

TEST_F(LocalStringsTest, IdsOfTheWrittenSlotsAreUnique)
{
    // An id of 0 in a written slot would look like an empty slot, so it is rejected before the
    // pairwise check.
    for (int a = 0; a < LoadedStringsCount; ++a) {
        EXPECT_NE(LocalStrings[a].Id, 0) << a;
        for (int b = a + 1; b < LoadedStringsCount; ++b)
            EXPECT_NE(LocalStrings[a].Id, LocalStrings[b].Id) << a << " " << b;
    }
}

} // namespace
} // namespace zelmora
