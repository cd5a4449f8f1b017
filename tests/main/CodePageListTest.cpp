// The code page list: stepping through it from the keyboard and picking from it
// with the mouse.

#include "DocumentWindow.h"

#include "StandardPages.h"

#include <QAbstractItemView>

namespace zelmora {
namespace {

using namespace zelmora::testing;

// Adds nothing of its own; the tests use the shared document-window fixture as it is.
class CodePageListTest : public DocumentWindowTest {};

TEST_F(CodePageListTest, ArrowKeysStepThroughThePagesAndKeepTheFocusInTheList)
{
    w.OpenFile(Write("book.txt", KitabNafitha));
    w.cmpCodePage->setFocus();
    ASSERT_TRUE(w.cmpCodePage->hasFocus());
    // The text as shown before any page is chosen from the list; it must differ from Kitab, so the
    // conversion can be seen.
    const QString raw = w.txt->text();

    struct Step {
        Qt::Key key;
        int page;
    };
    // The first Down lands on 0, so the list has no current entry before it. End reaches 13, the
    // last of the fourteen names listed below, and the last step leaves page 1.
    const Step steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1},
                          {Qt::Key_Up, 0},   {Qt::Key_End, 13}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        QTest::keyClick(w.cmpCodePage, step.key);
        EXPECT_EQ(w.cmpCodePage->currentIndex(), step.page);
        EXPECT_EQ(w.FCodePage, step.page) << "converted at once";
        // After every key the focus must stay in the list, unlike a mouse pick, which gives it to
        // the text.
        EXPECT_EQ(QApplication::focusWidget(), w.cmpCodePage);
    }
    // Page 1, NAFITHA, is the page under which the book file reads as Kitab.
    EXPECT_EQ(w.txt->text(), Kitab) << "NAFITHA";
    EXPECT_NE(raw, Kitab);
    // Passing through every page, including the ones that garble the text, shows no message.
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(CodePageListTest, APickWithTheMouseConvertsAndGivesTheFocusToTheText)
{
    w.OpenFile(Write("book.txt", KitabNafitha));
    w.cmpCodePage->setFocus();
    w.cmpCodePage->showPopup();
    QAbstractItemView* list = w.cmpCodePage->view();
    // The popup is a window of its own, and a click sent before it is exposed could miss the item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    // The popup closes through the event loop after the click, so the check polls.
    QTRY_VERIFY(!list->isVisible());
    EXPECT_EQ(w.FCodePage, 1);
    EXPECT_EQ(w.txt->text(), Kitab);
    EXPECT_TRUE(w.txt->hasFocus());
}

// The Windows-1256 bytes of "كتاب".
const std::vector<std::uint8_t> KitabAnsi = {0xDF, 0xCA, 0xC7, 0xC8};

// A byte of a single-byte standard page for each Windows-1256 byte wanted,
// then, when the page has one, a byte whose character Windows-1256 lacks.
std::vector<std::uint8_t> SingleByteText(SourcePage page, bool& hasLost)
{
    std::vector<std::uint8_t> out;
    // For each wanted byte, the lowest byte of the page that folds to exactly that one
    // Windows-1256 byte is kept. A wanted byte with no such source is skipped, so the output can
    // be shorter than four bytes.
    for (std::uint8_t wanted : KitabAnsi) {
        for (int b = 0; b < 256; ++b) {
            std::uint8_t folded[4];
            if (FoldToCp1256(StandardPageChar(page, std::uint8_t(b)), folded) == 1 && folded[0] == wanted) {
                out.push_back(std::uint8_t(b));
                break;
            }
        }
    }
    hasLost = false;
    // Then the first byte from 0x80 up that the page defines (not 0xFFFD) but that folds to no
    // Windows-1256 byte is added. Finding it sets hasLost, so the shown text and the saved copy
    // end in "?".
    for (int b = 0x80; b < 256 && !hasLost; ++b) {
        std::uint8_t folded[4];
        const char32_t c = StandardPageChar(page, std::uint8_t(b));
        if (c != 0xFFFD && FoldToCp1256(c, folded) == 0) {
            out.push_back(std::uint8_t(b));
            hasLost = true;
        }
    }
    return out;
}

TEST_F(CodePageListTest, EveryStandardPageIsListedShownAndSavedAsWindows1256)
{
    QStringList names;
    for (int i = 0; i < w.cmpCodePage->count(); ++i)
        names.append(w.cmpCodePage->itemText(i));
    // The order matters: int(SourcePage) serves as the list index below, so index 13 is UTF-16.
    EXPECT_EQ(names, QStringList({"WINDOWS", "NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD", "UTF-8",
                                  "IBM864", "CP720", "ISO-8859-6", "MACARABIC", "UTF-16"}));

    // U+263A (a smiling face) has no place in Windows-1256.
    const std::vector<std::uint8_t> utf8 = {0xEF, 0xBB, 0xBF, 0xD9, 0x83, 0xD8, 0xAA, 0xD8, 0xA7, 0xD8, 0xA8, 0xE2, 0x98, 0xBA};
    const std::vector<std::uint8_t> utf16 = {0xFF, 0xFE, 0x43, 0x06, 0x2A, 0x06, 0x27, 0x06, 0x28, 0x06, 0x3A, 0x26};
    for (SourcePage page : {SourcePage::Utf8, SourcePage::Ibm864, SourcePage::Cp720, SourcePage::Iso8859_6,
                            SourcePage::MacArabic, SourcePage::Utf16}) {
        const std::string name(NameOf(page));
        SCOPED_TRACE(name);
        // The UTF-8 and UTF-16 inputs both carry a lost character and leave this true;
        // SingleByteText overwrites it for the single-byte pages.
        bool hasLost = true;
        const std::vector<std::uint8_t> bytes = page == SourcePage::Utf8    ? utf8
                                                : page == SourcePage::Utf16 ? utf16
                                                                            : SingleByteText(page, hasLost);
        const QString source = Write(name + ".txt", bytes);
        // The page is picked before the file is opened, so the file is read under it directly.
        Pick(int(page));
        w.OpenFile(source);
        EXPECT_EQ(w.FCodePage, int(page));
        EXPECT_EQ(w.txt->text(), Kitab + (hasLost ? QStringLiteral("?") : QString()));

        // Cleared so that only the save's messages are counted.
        messages.Shown.clear();
        const QString copy = Path(dir / ("w_" + name + ".txt"));
        w.SaveConvertedFile(source, copy);
        std::vector<std::uint8_t> expected = KitabAnsi;
        if (hasLost)
            expected.push_back('?');
        EXPECT_EQ(ReadBytes(dir / ("w_" + name + ".txt")), expected);
        if (hasLost) {
            // Exactly one message for the one lost character, with the count 1 in its heading.
            ASSERT_EQ(messages.Shown.size(), 1u);
            EXPECT_EQ(messages.Shown[0].Heading,
                      QStringLiteral("1 of the characters could not be converted to Windows-1256 (malformed, or with no "
                                     "place in it)."));
            EXPECT_TRUE(messages.Shown[0].Detail.contains(Isolated(copy))) << messages.Shown[0].Detail.toStdString();
        } else {
            EXPECT_TRUE(messages.Shown.empty());
        }
    }
    EXPECT_EQ(ReadBytes(dir / "UTF-8.txt"), utf8) << "the source is never written";

    // The message is in the interface's language.
    w.mnuArabic->trigger();
    // The same UTF-8 file, with its one lost character, must now give the message in Arabic.
    Pick(int(SourcePage::Utf8));
    w.OpenFile(Path(dir / "UTF-8.txt"));
    messages.Shown.clear();
    w.SaveConvertedFile(Path(dir / "UTF-8.txt"), Path(dir / "copy.txt"));
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].Text.startsWith(QString::fromUtf16(u"تعذر تحويل 1 من الحروف إلى Windows-1256")))
        << messages.Shown[0].Text.toStdString();
    // Restores English after the Arabic check.
    w.mnuEnglish->trigger();
}

} // namespace
} // namespace zelmora
