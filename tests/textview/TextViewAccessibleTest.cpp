// The text view as a screen reader reads it: its text by characters, words
// and lines, the caret and the selection, and what it is told when they move.

#include "TextView.h"
#include "TextViewAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace zelmora {
namespace {

// Every update the view sends.
std::vector<QAccessible::Event> g_updates;
// Caret offset carried by the last TextCaretMoved update, or -1 before one arrives; kept at
// namespace scope so the spy lambda can reach it without captures.
int g_lastCaret = -1;

// Shows a real window holding the view and installs the update spy after focus is set, so each
// test starts with a focused view and an empty update log.
class TextViewAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        view = new TextView(window.get());
        view->setGeometry(0, 0, 400, 300);
        view->setAccessibleName(QStringLiteral("letter.txt"));
        window->show();
        // Focus and accessibility queries need the window on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        view->setFocus();
        // The spy logs every event type and copies the caret position out of caret moves; the
        // returned spy is kept so TearDown can put it back.
        previous = SetAccessibilityUpdateSpy([](QAccessibleEvent* event) {
            g_updates.push_back(event->type());
            if (event->type() == QAccessible::TextCaretMoved)
                g_lastCaret = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        });
        // g_updates outlives each test, so it is emptied here.
        g_updates.clear();
    }
    void TearDown() override
    {
        // The previous spy is restored before the window and view are destroyed, so updates sent
        // during destruction do not reach this test's spy.
        SetAccessibilityUpdateSpy(previous);
        window.reset();
    }

    // Asks Qt for the view's interface on every call instead of holding a pointer to it.
    QAccessibleTextInterface* Text() const { return QAccessible::queryAccessibleInterface(view)->textInterface(); }
    bool Heard(QAccessible::Event type) const
    {
        return std::find(g_updates.begin(), g_updates.end(), type) != g_updates.end();
    }

    std::unique_ptr<QWidget> window;
    TextView* view = nullptr;
    AccessibilityUpdateSpy previous = nullptr;
};

// Offsets: "first line\n" is 0 to 10, the Arabic words sit at 11 to 13 and 15 to 17 with a space
// at 14, CR LF at 18 and 19, and "third" at 20 to 24, 25 units in all.
const QString Sample = QStringLiteral("first line\n\u0633\u0637\u0631 \u062B\u0627\u0646\r\nthird");

TEST_F(TextViewAccessibleTest, IsANamedReadOnlyTextWithAllItsText)
{
    view->setText(Sample);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("letter.txt"));
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);
    ASSERT_NE(iface->textInterface(), nullptr);
    // The count includes the line-break units, so it equals the string's length.
    EXPECT_EQ(Text()->characterCount(), Sample.size());
    EXPECT_EQ(Text()->text(0, 5), QStringLiteral("first"));
    EXPECT_EQ(Text()->text(11, 14), QStringLiteral("\u0633\u0637\u0631"));
}

// A line keeps its own break, so the middle line runs from 11 to 20, while the last line has no
// break and ends at 25; "character after" offset 2 gives 's', spanning 3 to 4.
TEST_F(TextViewAccessibleTest, ReadsByCharacterWordAndLine)
{
    view->setText(Sample);
    struct Case {
        const char* What;
        int Offset;
        QAccessible::TextBoundaryType Type;
        int At;   // 0: at, -1: before, 1: after
        QString Text;
        int Start;
        int End;
    } const cases[] = {
        {"line at", 13, QAccessible::LineBoundary, 0, QStringLiteral("\u0633\u0637\u0631 \u062B\u0627\u0646\r\n"), 11, 20},
        {"line before", 13, QAccessible::LineBoundary, -1, QStringLiteral("first line\n"), 0, 11},
        {"line after", 13, QAccessible::LineBoundary, 1, QStringLiteral("third"), 20, 25},
        {"last line", 24, QAccessible::LineBoundary, 0, QStringLiteral("third"), 20, 25},
        {"word at", 7, QAccessible::WordBoundary, 0, QStringLiteral("line"), 6, 10},
        {"Arabic word at", 16, QAccessible::WordBoundary, 0, QStringLiteral("\u062B\u0627\u0646"), 15, 18},
        {"character at", 2, QAccessible::CharBoundary, 0, QStringLiteral("r"), 2, 3},
        {"character after", 2, QAccessible::CharBoundary, 1, QStringLiteral("s"), 3, 4},
    };
    for (const Case& c : cases) {
        int start = -1;
        int end = -1;
        // At picks the query: textAtOffset for 0, textBeforeOffset below 0, textAfterOffset above.
        const QString got = c.At == 0    ? Text()->textAtOffset(c.Offset, c.Type, &start, &end)
                            : c.At < 0 ? Text()->textBeforeOffset(c.Offset, c.Type, &start, &end)
                                       : Text()->textAfterOffset(c.Offset, c.Type, &start, &end);
        EXPECT_EQ(got, c.Text) << c.What;
        EXPECT_EQ(start, c.Start) << c.What;
        EXPECT_EQ(end, c.End) << c.What;
    }
}

TEST_F(TextViewAccessibleTest, FollowsTheCaretAndTheSelectionAndSaysSo)
{
    view->setText(Sample);
    // Setting the text must be announced as a text update.
    EXPECT_TRUE(Heard(QAccessible::TextUpdated));

    g_updates.clear();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(Heard(QAccessible::TextCaretMoved));
    EXPECT_EQ(g_lastCaret, view->caretPosition());
    EXPECT_EQ(Text()->cursorPosition(), view->caretPosition());
    EXPECT_EQ(view->lineFromChar(view->caretPosition()), 1);
    EXPECT_EQ(Text()->selectionCount(), 0);

    // setSelStart must report a caret move with the new offset, checked through g_lastCaret
    // without clearing the log.
    view->setSelStart(11);
    EXPECT_EQ(g_lastCaret, 11);

    g_updates.clear();
    // Shift+End from 11 stops at 18, before the CR LF, so the selection is 11 to 18 and the cursor
    // sits at its moving end.
    QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(Heard(QAccessible::TextSelectionChanged));
    ASSERT_EQ(Text()->selectionCount(), 1);
    int start = -1;
    int end = -1;
    Text()->selection(0, &start, &end);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(end, 18);
    EXPECT_EQ(Text()->cursorPosition(), 18);

    // A screen reader may move the caret and select too.
    Text()->setSelection(0, 0, 5);
    EXPECT_EQ(view->selText(), QStringLiteral("first"));
    // Moving the cursor collapses the selection.
    Text()->setCursorPosition(20);
    EXPECT_EQ(view->caretPosition(), 20);
    EXPECT_EQ(Text()->selectionCount(), 0);
}

TEST_F(TextViewAccessibleTest, ALongLineIsReadInPieces)
{
    // Five million characters on one line: a word is found near its offset.
    QString line(5'000'000, u'a');
    // Spaces at 2,500,000 and 2,500,004 enclose the word "aaa" from 2,500,001 to 2,500,004, so the
    // lookup at 2,500,002 only has to scan a few units around the offset.
    line[2'500'000] = u' ';
    line[2'500'004] = u' ';
    view->setText(line);
    int start = -1;
    int end = -1;
    EXPECT_EQ(Text()->textAtOffset(2'500'002, QAccessible::WordBoundary, &start, &end), QStringLiteral("aaa"));
    EXPECT_EQ(start, 2'500'001);
    EXPECT_EQ(end, 2'500'004);
    const QRect r = Text()->characterRect(0);
    EXPECT_FALSE(r.isEmpty());
    // One pixel inside the left edge of character 0, at half its height, must map back to offset
    // 0.
    EXPECT_EQ(Text()->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), 0);
}

TEST_F(TextViewAccessibleTest, ALongLineIsReadAsLinesOfAboutAThousandCharacters)
{
    // Words on a line of five million characters between two short lines:
    // a line query answers with a bounded piece around the offset, and the
    // pieces before and after follow it without a gap or an overlap.
    QString words;
    // Each word is "word" plus the current length mod 97 plus a space, so the line has varied
    // words and regular breaks.
    while (words.size() < 5'000'000)
        words += QStringLiteral("word%1 ").arg(words.size() % 97);
    const QString text = QStringLiteral("top\n") + words + QStringLiteral("\nend");
    view->setText(text);
    // first skips "top\n"; last is the offset of the "\n" that ends the long line.
    const int first = 4;
    const int last = first + static_cast<int>(words.size());
    // Takes a member-function pointer so one body checks at, before and after, and every piece
    // must equal the text between the bounds it reports.
    const auto line = [&](auto query, int offset) {
        int start = -1;
        int end = -1;
        const QString piece = (Text()->*query)(offset, QAccessible::LineBoundary, &start, &end);
        EXPECT_EQ(piece, text.mid(start, end - start));
        return std::pair{start, end};
    };
    for (const int offset : {first, first + 1'000, 2'500'000, last - 1, last}) {
        SCOPED_TRACE(offset);
        const auto [start, end] = line(&QAccessibleTextInterface::textAtOffset, offset);
        EXPECT_LE(start, offset);
        EXPECT_GT(end, offset);
        // Each piece holds at most 2048 units, however long the real line is.
        EXPECT_LE(end - start, 2048);
        EXPECT_GE(start, first);
        // The piece before ends where this one starts, and the piece after starts where it ends:
        // no gap and no overlap.
        EXPECT_EQ(line(&QAccessibleTextInterface::textBeforeOffset, offset).second, start);
        EXPECT_EQ(line(&QAccessibleTextInterface::textAfterOffset, offset).first, end);
    }
    // At last, the piece ends at last + 1 because it includes the line break.
    EXPECT_EQ(line(&QAccessibleTextInterface::textAtOffset, last).second, last + 1) << "with its line break";
    // Offset 1 lies in "top\n", which is answered whole, from 0 to 4.
    EXPECT_EQ(line(&QAccessibleTextInterface::textAtOffset, 1), std::pair(0, first));
    EXPECT_EQ(line(&QAccessibleTextInterface::textAfterOffset, 1).first, first);
}

} // namespace
} // namespace zelmora
