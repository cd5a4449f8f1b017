// Edit > Detect Code Page (Ctrl+D): picks the detected page in the list as a
// user's pick would, or says what it found and picks nothing.

#include "DocumentWindow.h"

#include "AnsiCodePage.h"
#include "StandardPages.h"

#include <QMenu>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

// The enumerators serve as indexes into cmpCodePage, as values of FCodePage and as the argument to
// BuildCodePageTable, so WINDOWS, NAFITHA and SAKHR must stay 0, 1 and 2 to match the first three
// items of the list.
enum Page { WINDOWS, NAFITHA, SAKHR };

// Each test gets DocumentWindowTest's shown window, temp folder and message log, and adds nothing
// of its own.
class DetectCodePageItemTest : public DocumentWindowTest {};

// Two sentences, in Windows-1256.
const std::vector<std::uint8_t> Sentences = [] {
    const std::string utf8 = "\u0648\u0635\u0644\u0646\u064A \u0643\u062A\u0627\u0628\u0643 \u0627\u0644\u0623\u062E\u064A\u0631 "
                             "\u0648\u0642\u0631\u0623\u062A\u0647 \u0645\u0639 \u0623\u0633\u0631\u062A\u064A \u0641\u064A "
                             "\u0627\u0644\u0645\u0633\u0627\u0621. \u0643\u0627\u0646\u062A \u0627\u0644\u0631\u062D\u0644\u0629 "
                             "\u0625\u0644\u0649 \u0627\u0644\u0645\u062F\u064A\u0646\u0629 \u0627\u0644\u0642\u062F\u064A\u0645\u0629 "
                             "\u062C\u0645\u064A\u0644\u0629.\r\n";
    // Built once at static initialization; these Windows-1256 bytes are the plain text every later
    // expectation compares with.
    SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
    const auto out = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    return std::vector<std::uint8_t>(out.begin(), out.end());
}();

// The sentences written in SAKHR: each byte by the one SAKHR turns into it.
std::vector<std::uint8_t> InSakhr()
{
    // A table entry above zero names the byte that b turns into; any other entry leaves b as
    // itself.
    CodePageTable table{};
    BuildCodePageTable(SAKHR, table);
    std::vector<int> byteFor(256, -1);
    // Scanning down, the first byte to reach a value keeps it unless a lower byte reaching it
    // turns into itself. If bytes 200 and 150 both turn into 150, byte 150 is kept.
    for (int b = 255; b >= 0; --b) {
        const int to = table[static_cast<std::size_t>(b)] > 0 ? table[static_cast<std::size_t>(b)] : b;
        if (byteFor[static_cast<std::size_t>(to)] == -1 || to == b)
            byteFor[static_cast<std::size_t>(to)] = b;
    }
    std::vector<std::uint8_t> out;
    // Each Windows-1256 byte is replaced by the byte that SAKHR would turn back into it.
    for (const std::uint8_t c : Sentences)
        out.push_back(static_cast<std::uint8_t>(byteFor[c]));
    return out;
}

TEST_F(DetectCodePageItemTest, PicksTheDetectedPageAsAUserWould)
{
    // Ctrl+D has nothing to act on until a file is loaded.
    EXPECT_FALSE(w.mnuDetectCodePage->isEnabled()) << "nothing to detect before a file is open";
    EXPECT_EQ(w.mnuDetectCodePage->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_TRUE(w.mnuEdit->actions().contains(w.mnuDetectCodePage));

    w.OpenFile(Write("sakhr.txt", InSakhr()));
    ASSERT_TRUE(w.mnuDetectCodePage->isEnabled());
    // The key press goes through the window, so the shortcut itself is under test and not just the
    // action.
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);

    EXPECT_EQ(w.cmpCodePage->currentIndex(), SAKHR);
    EXPECT_EQ(w.FCodePage, SAKHR);
    // The view shows the SAKHR bytes turned back into the original sentences, as a manual pick
    // would show them.
    EXPECT_EQ(w.txt->text(), QString::fromStdU16String(AnsiToUtf16(Sentences.data(), Sentences.size())));
    // A clear detection picks silently.
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(DetectCodePageItemTest, AStandardPageIsPickedToo)
{
    // "كتاب وقلم" in UTF-8, repeated: detected as UTF-8 and shown as its Arabic.
    const std::vector<std::uint8_t> utf8 = {0xD9, 0x83, 0xD8, 0xAA, 0xD8, 0xA7, 0xD8, 0xA8, ' ',
                                            0xD9, 0x88, 0xD9, 0x82, 0xD9, 0x84, 0xD9, 0x85, ' '};
    // NAFITHA is picked first so that a change to UTF-8 can be seen.
    Pick(NAFITHA);
    // The 18-byte pattern repeated to 360 bytes.
    w.OpenFile(Write("utf8.txt", Repeat(utf8, utf8.size() * 20)));
    w.mnuDetectCodePage->trigger();
    EXPECT_TRUE(messages.Shown.empty());
    // A standard page sits in the list at the index its SourcePage value gives.
    EXPECT_EQ(w.cmpCodePage->currentIndex(), int(SourcePage::Utf8));
    EXPECT_EQ(w.cmpCodePage->currentText(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(w.txt->text().startsWith(QString::fromUtf16(u"كتاب وقلم كتاب")));
}

TEST_F(DetectCodePageItemTest, AGuessIsOnlyReported)
{
    Pick(NAFITHA);
    // The 8-byte pattern repeated to 4096 bytes.
    w.OpenFile(Write("noise.txt", Repeat({0x00, 0x9B, 0x07, 0xFF, 0x81, 0x1F, 0x9C, 0x03}, 4096)));
    w.mnuDetectCodePage->trigger();
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].Text.contains(QStringLiteral("The code page is not clear"))) << messages.Shown[0].Text.toStdString();
    // An unclear result leaves both the list and FCodePage as they were.
    EXPECT_EQ(w.cmpCodePage->currentIndex(), NAFITHA) << "nothing is picked";
    EXPECT_EQ(w.FCodePage, NAFITHA);
}

} // namespace
