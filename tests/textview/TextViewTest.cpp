// The text view on the offscreen platform: positions, selection, copy,
// reading direction, scrolling by lines, keys and mouse.

#include "TextView.h"

#include "AnsiCodePage.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zelmora {
namespace {

QString Words(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    return text;
}

// Windows-1256 bytes of an Arabic sentence, decoded as the program shows them.
QString ArabicFromAnsi(const std::string& bytes)
{
    const std::u16string text = AnsiToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return QString::fromStdU16String(text);
}

const std::string ArabicBytes = "\xDF\xCA\xC7\xC8 \xC7\xE1\xDA\xD1\xC8\xED\xC9 \xE1\xE1\xCA\xD1\xCC\xE3\xC9";  // كتاب العربية للترجمة

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        view = new TextView(window.get());
        view->setGeometry(0, 0, 400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QPoint pointOf(int pos) const
    {
        const QRect r = view->positionRect(pos);
        return QPoint(r.x(), r.center().y());
    }

    std::unique_ptr<QWidget> window;
    TextView* view = nullptr;
};

// ---------------------------------------------------------------- positions

struct PositionCase {
    const char* name;
    QString text;
    std::vector<int> lineStarts;
};

std::vector<PositionCase> PositionCases()
{
    const QString longLine = Words(800);  // 4800 units, cut for display
    const QString longNoSpaces = QString(5000, QLatin1Char('x'));
    return {
        {"empty", QString(), {0}},
        {"one line", QStringLiteral("abc"), {0}},
        {"crlf", QStringLiteral("ab\r\ncd"), {0, 4}},
        {"lf", QStringLiteral("ab\ncd"), {0, 3}},
        {"cr", QStringLiteral("ab\rcd"), {0, 3}},
        {"lf then cr is two ends", QStringLiteral("a\n\rb"), {0, 2, 3}},
        {"cr before crlf", QStringLiteral("a\r\r\nb"), {0, 2, 4}},
        {"empty lines", QStringLiteral("\r\n\r\n\n\r"), {0, 2, 4, 5, 6}},
        {"ends with a line break", QStringLiteral("abc\r\n"), {0, 5}},
        {"only a line break", QStringLiteral("\n"), {0, 1}},
        {"long line cut for display", longLine + QStringLiteral("\r\nend"), {0, int(longLine.size()) + 2}},
        {"long line without spaces", QStringLiteral("a\n") + longNoSpaces, {0, 2}},
    };
}

struct ViewMode {
    const char* name;
    bool wrap;
    bool rtl;
};

const ViewMode ViewModes[] = {
    {"no wrap", false, false}, {"word wrap", true, false}, {"right to left", false, true}, {"right to left, wrapped", true, true}};

TEST_F(TextViewTest, PositionsLinesAndSelectionsFollowTheTextAsLoaded)
{
    for (const ViewMode& mode : ViewModes)
    for (const PositionCase& c : PositionCases()) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(mode.name);
        view->setWordWrap(mode.wrap);
        view->setRightToLeftReading(mode.rtl);
        view->setText(c.text);
        ASSERT_EQ(view->text(), c.text);
        const int lines = static_cast<int>(c.lineStarts.size());
        ASSERT_EQ(view->lineCount(), lines);
        for (int line = 0; line < lines; ++line)
            EXPECT_EQ(view->lineIndex(line), c.lineStarts[line]) << "line " << line;
        EXPECT_EQ(view->lineIndex(lines), -1);
        EXPECT_EQ(view->lineIndex(-2), -1);

        for (int pos = 0; pos <= c.text.size(); ++pos) {
            int expected = 0;
            while (expected + 1 < lines && c.lineStarts[expected + 1] <= pos)
                ++expected;
            ASSERT_EQ(view->lineFromChar(pos), expected) << "pos " << pos;
        }
        EXPECT_EQ(view->lineFromChar(int(c.text.size()) + 10), lines - 1);

        const int size = int(c.text.size());
        const std::vector<std::pair<int, int>> selections = {
            {0, size}, {0, 0}, {size, 0}, {size / 2, size - size / 2}, {1, 2}, {size - 1, 1}};
        for (auto [start, length] : selections) {
            if (start < 0 || start + length > size)
                continue;
            view->setSelStart(start);
            view->setSelLength(length);
            EXPECT_EQ(view->selStart(), start);
            EXPECT_EQ(view->selLength(), length);
            EXPECT_EQ(view->selText(), c.text.mid(start, length));
        }
        // The view paints every shape without trouble.
        EXPECT_FALSE(view->grab().isNull());
    }
}

TEST_F(TextViewTest, CopyPutsExactlyTheSelectionOnTheClipboard)
{
    const QString text = QStringLiteral("one\r\ntwo\rthree\n") + Words(900) + QStringLiteral("\r\n");
    view->setText(text);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    view->setSelStart(2);
    view->setSelLength(8);  // "e\r\ntwo\rt"
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(2, 8));

    view->selectAll();
    EXPECT_EQ(view->selStart(), 0);
    EXPECT_EQ(view->selLength(), text.size());
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    // An empty selection leaves the clipboard alone.
    view->setSelStart(3);
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
}

TEST_F(TextViewTest, ArabicTextRoundTripsUnchanged)
{
    QString text = ArabicFromAnsi(ArabicBytes);
    // With harakat (fatha, shadda, kasra: F3 F8 F6 in Windows-1256) and a line break.
    text += ArabicFromAnsi("\r\n\xC8\xF3\xD1\xF8\xF6");
    ASSERT_EQ(text.at(0), QChar(0x0643));

    view->setText(text);
    EXPECT_EQ(view->text(), text);
    view->selectAll();
    EXPECT_EQ(view->selText(), text);
    view->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    view->setSelStart(4);
    view->setSelLength(7);
    EXPECT_EQ(view->selText(), text.mid(4, 7));
}

TEST_F(TextViewTest, LongLinesAreCutAtSpacesAndNeverBeforeAMark)
{
    // Arabic words with harakat on every letter, in one line far beyond the
    // cut length.
    const QString word = ArabicFromAnsi("\xC8\xF3\xD1\xF8\xF6\xDF\xF3 ");
    QString spaced;
    while (spaced.size() < 20000)
        spaced += word;
    QString unspaced = spaced;
    unspaced.remove(QLatin1Char(' '));
    QString surrogates;
    while (surrogates.size() < 20000)
        surrogates += QString::fromUcs4(U"\U0001F600\u0628\u064E");

    for (const QString& line : {spaced, unspaced, surrogates}) {
        TextLineIndex index;
        index.build(line);
        ASSERT_GT(index.blockCount(), 10);
        int expectedStart = 0;
        for (int b = 0; b < index.blockCount(); ++b) {
            const TextLineIndex::Block block = index.block(b);
            EXPECT_EQ(block.line, 0);
            EXPECT_EQ(block.start, expectedStart);
            EXPECT_LE(block.end - block.start, TextLineIndex::BlockTarget);
            if (b > 0) {
                const QChar first = line.at(block.start);
                EXPECT_FALSE(first.isMark()) << "block " << b;
                EXPECT_FALSE(first.isLowSurrogate()) << "block " << b;
                if (line.contains(QLatin1Char(' '))) {
                    EXPECT_EQ(line.at(block.start - 1), QLatin1Char(' ')) << "block " << b;
                }
            }
            EXPECT_EQ(index.blockOfPosition(block.start), b);
            expectedStart = block.end;
        }
        EXPECT_EQ(expectedStart, line.size());
        EXPECT_EQ(index.lineCount(), 1);
    }
}

TEST_F(TextViewTest, AClickWhereAPositionIsDrawnPutsTheCaretThere)
{
    // Latin words, so that every position inside a word is drawn in one place
    // whatever the reading order; one long line among short ones.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("line%1 with some words\r\n").arg(i);
    text += Words(3000) + QStringLiteral("\nlast");
    for (const ViewMode& mode : ViewModes) {
        SCOPED_TRACE(mode.name);
        view->setWordWrap(mode.wrap);
        view->setRightToLeftReading(mode.rtl);
        view->setText(text);
        for (int scroll : {0, 20, 200}) {
            view->lineScroll(scroll);
            int checked = 0;
            for (int pos = 1; pos < text.size(); pos += 7) {
                if (!text.at(pos - 1).isLetterOrNumber() || !text.at(pos).isLetterOrNumber())
                    continue;
                const QRect r = view->positionRect(pos);
                if (r.isEmpty() || r.x() < 0 || r.x() >= view->viewport()->width())
                    continue;
                ++checked;
                ASSERT_EQ(view->positionAt(QPoint(r.x(), r.center().y())), pos) << "scroll " << scroll;
            }
            EXPECT_GT(checked, 20) << "scroll " << scroll;
        }
    }
}

// ---------------------------------------------------------------- options

TEST_F(TextViewTest, RightToLeftReadingLeavesTheWindowDirectionAlone)
{
    view->setText(ArabicFromAnsi(ArabicBytes));
    view->setRightToLeftReading(true);
    EXPECT_TRUE(view->rightToLeftReading());
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);

    // Right to left reading aligns the line on the right.
    const QRect endOfLine = view->positionRect(0);
    EXPECT_GT(endOfLine.x(), view->viewport()->width() / 2);

    window->setLayoutDirection(Qt::RightToLeft);
    view->setRightToLeftReading(false);
    EXPECT_FALSE(view->rightToLeftReading());
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->text(), ArabicFromAnsi(ArabicBytes));

    // In a right-to-left window, left-to-right reading still starts a long
    // line at the left, with the horizontal bar at its start.
    view->setText(Words(100));
    EXPECT_LT(view->positionRect(0).x(), 10);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
    view->setSelStart(590);
    view->setSelLength(1);
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(view->positionRect(591).isEmpty());
    EXPECT_GE(view->positionRect(591).x(), 0);
    EXPECT_LT(view->positionRect(591).x(), view->viewport()->width());
}

TEST_F(TextViewTest, MaxLengthDoesNotCutTheTextThatIsSet)
{
    // Like an edit control's limit, it stops typing only: the program's text stays whole.
    view->setMaxLength(5);
    EXPECT_EQ(view->maxLength(), 5);
    view->setText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(view->text(), QStringLiteral("abcdefgh"));
    view->setText(QStringLiteral("abc"));
    EXPECT_EQ(view->text(), QStringLiteral("abc"));
    view->setMaxLength(0);
    view->setText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(view->text(), QStringLiteral("abcdefgh"));
}

TEST_F(TextViewTest, SettingTheTextResetsTheViewAndSignalsTheChange)
{
    QSignalSpy changed(view, &TextView::textChanged);
    QString text;
    for (int i = 0; i < 500; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    view->setText(text);
    view->setSelStart(300);
    view->setSelLength(20);
    EXPECT_GT(view->firstVisibleLine(), 0);

    view->beginUpdate();
    view->setText(text);
    view->endUpdate();
    EXPECT_EQ(view->selStart(), 0);
    EXPECT_EQ(view->selLength(), 0);
    EXPECT_EQ(view->firstVisibleLine(), 0);
    view->clear();
    EXPECT_TRUE(view->text().isEmpty());
    EXPECT_EQ(view->lineCount(), 1);
    EXPECT_EQ(changed.count(), 3);
}

// ---------------------------------------------------------------- selection calls

TEST_F(TextViewTest, SelStartMovesTheCaretWithoutScrollingAndMinusOneClearsTheSelection)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1\n").arg(i, 3, 10, QLatin1Char('0'));
    view->setText(text);
    const int far = view->lineIndex(300);
    view->setSelStart(far);
    EXPECT_EQ(view->selStart(), far);
    EXPECT_EQ(view->firstVisibleLine(), 0);  // not scrolled
    view->setSelLength(4);
    EXPECT_GT(view->firstVisibleLine(), 250);  // the caret is scrolled into view
    EXPECT_FALSE(view->positionRect(far + 4).isEmpty());

    view->setSelStart(-1);
    EXPECT_EQ(view->selLength(), 0);
    EXPECT_EQ(view->selStart(), far + 4);  // the caret stays where it was
    EXPECT_EQ(view->lineIndex(-1), far);   // the caret's line

    view->setSelStart(int(text.size()) + 100);
    EXPECT_EQ(view->selStart(), text.size());

    // A negative length selects backwards from selStart.
    view->setSelStart(10);
    view->setSelLength(-4);
    EXPECT_EQ(view->selStart(), 6);
    EXPECT_EQ(view->selLength(), 4);
    EXPECT_EQ(view->lineFromChar(-1), view->lineFromChar(6));
}

// ---------------------------------------------------------------- scrolling by lines

TEST_F(TextViewTest, FirstVisibleLineAndLineScrollRestoreTheTopAfterAReload)
{
    QString latin;
    for (int i = 0; i < 3000; ++i)
        latin += QStringLiteral("%1 ").arg(i).repeated(1 + i % 40) + QStringLiteral("\r\n");
    // The same lengths with other characters, as after a code page switch.
    // (The rows of a line cut into blocks follow its characters' widths: the
    // long line at the end is the same in both.)
    QString arabic = latin;
    for (QChar& c : arabic) {
        if (c.isDigit())
            c = QChar(0x0628 + c.digitValue());
    }
    latin += Words(3000);
    arabic += Words(3000);

    // The main window's font: fixed pitch, so the other characters wrap alike.
    view->setFont(QFont(QStringLiteral("Courier New"), 11));
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "word wrap" : "no wrap");
        view->setWordWrap(wrap);
        EXPECT_EQ(view->wordWrap(), wrap);
        for (int scroll : {1, 17, 1234, 2999, 100000}) {
            view->setText(latin);
            view->lineScroll(scroll);
            const int first = view->firstVisibleLine();
            EXPECT_GT(first, 0);
            // A character in the top row, and where it is drawn.
            const int topPosition = view->positionAt(QPoint(3, 3));
            const int topY = view->positionRect(topPosition).y();

            view->setText(arabic);
            EXPECT_EQ(view->firstVisibleLine(), 0);
            view->lineScroll(first);
            EXPECT_EQ(view->firstVisibleLine(), first) << "scroll " << scroll;
            EXPECT_EQ(view->positionRect(topPosition).y(), topY) << "scroll " << scroll;
        }
        // Scrolling back and forth by the same amount returns to the same top.
        view->setText(latin);
        view->lineScroll(500);
        const int first = view->firstVisibleLine();
        view->lineScroll(40);
        view->lineScroll(-40);
        EXPECT_EQ(view->firstVisibleLine(), first);
        view->lineScroll(-100000);
        EXPECT_EQ(view->firstVisibleLine(), 0);
    }
    view->setWordWrap(false);
}

TEST_F(TextViewTest, LineScrollCountsLinesOfTheTextWithoutWordWrap)
{
    // The long line is one row: each step moves the top by one line.
    QString text = QStringLiteral("a\r\n") + Words(8000);
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("\r\nline %1").arg(i);
    view->setText(text);
    view->lineScroll(1);
    EXPECT_EQ(view->firstVisibleLine(), 1);
    view->lineScroll(1);
    EXPECT_EQ(view->firstVisibleLine(), 2);
    EXPECT_EQ(view->topRow(), 2);
    view->lineScroll(-5);
    EXPECT_EQ(view->firstVisibleLine(), 0);
}

// Lines far longer than what the text engine lays out at once: one row
// without word wrap, and the keys work by the lines of the text.
struct LongLineCase {
    const char* name;
    int length;
    bool rtl;
};

const LongLineCase LongLineCases[] = {
    {"4,000 characters", 4000, false},
    {"4,000 characters, right to left", 4000, true},
    {"5 Mi characters", 5 * 1024 * 1024, false},
    {"5 Mi characters, right to left", 5 * 1024 * 1024, true},
};

// Words of one reading direction: Latin, or Arabic (rtl).
QString LongLine(int length, bool rtl)
{
    QString line;
    line.reserve(length);
    while (line.size() < length) {
        const auto letter = char16_t(line.size() % 7);
        line += rtl ? QString::fromUtf16(u"كتاب") + QChar(char16_t(0x0628 + letter)) + u' '
                    : QStringLiteral("word%1 ").arg(int(letter));
    }
    line.truncate(length);
    return line;
}

TEST_F(TextViewTest, WithoutWordWrapALongLineIsOneRowAndTheKeysWorkByLines)
{
    for (const LongLineCase& c : LongLineCases) {
        SCOPED_TRACE(c.name);
        const QString line = LongLine(c.length, c.rtl);
        const QString text = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nnext line\r\nlast");
        const int start = 7;
        const int end = start + c.length;
        view->setRightToLeftReading(c.rtl);
        view->setText(text);
        view->setFocus();

        // Four lines, four rows: the next line is drawn one row below the long one.
        EXPECT_EQ(view->lineCount(), 4);
        EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(view->positionRect(end + 2).y(), view->positionRect(start).y() + view->positionRect(start).height());

        // End goes to the end of the line and shows it; Home comes back.
        view->setSelStart(start + 10);
        QTest::keyClick(view, Qt::Key_End);
        EXPECT_EQ(view->selStart(), end);
        EXPECT_EQ(view->selLength(), 0);
        const QRect atEnd = view->positionRect(end);
        ASSERT_FALSE(atEnd.isEmpty());
        EXPECT_GE(atEnd.x(), 0);
        EXPECT_LT(atEnd.x(), view->viewport()->width());
        EXPECT_EQ(view->positionAt(QPoint(atEnd.x(), atEnd.center().y())), end);
        QTest::keyClick(view, Qt::Key_Home);
        EXPECT_EQ(view->selStart(), start);
        EXPECT_FALSE(view->positionRect(start).isEmpty());
        EXPECT_GE(view->positionRect(start).x(), 0);
        EXPECT_LT(view->positionRect(start).x(), view->viewport()->width());

        // Shift+End selects the whole line from where the caret is.
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(view->selStart(), start);
        EXPECT_EQ(view->selLength(), c.length);
        EXPECT_EQ(view->selText(), line);

        // Down from the middle of the long line goes to the next line.
        view->setSelStart(start + c.length / 2);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->lineFromChar(-1), 2);
        QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(view->lineFromChar(-1), 1);
        QTest::keyClick(view, Qt::Key_Up);
        EXPECT_EQ(view->lineFromChar(-1), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->lineFromChar(-1), 2);

        // Scrolled through the line, the row stays whole: a click where a
        // position is drawn lands there, and the far end can be reached.
        QScrollBar* bar = view->horizontalScrollBar();
        for (int value : {bar->maximum() / 3, bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(value);
            const int rowY = view->positionRect(start).center().y();
            const int a = view->positionAt(QPoint(0, rowY));
            const int b = view->positionAt(QPoint(view->viewport()->width() - 1, rowY));
            int checked = 0;
            for (int pos = std::max(start + 1, std::min(a, b)); pos < std::min(end, std::max(a, b)); ++pos) {
                const QRect r = view->positionRect(pos);
                if (r.isEmpty() || r.x() < 0 || r.x() >= view->viewport()->width())
                    continue;
                if (!text.at(pos - 1).isLetterOrNumber() || !text.at(pos).isLetterOrNumber())
                    continue;
                ++checked;
                ASSERT_EQ(view->positionAt(QPoint(r.x(), r.center().y())), pos) << "scrolled to " << value;
            }
            EXPECT_GT(checked, 0) << "scrolled to " << value;
        }
        bar->setValue(c.rtl ? 0 : bar->maximum());
        EXPECT_FALSE(view->positionRect(end).isEmpty());
        EXPECT_LT(view->positionRect(end).x(), view->viewport()->width());
        EXPECT_GE(view->positionRect(end).x(), 0);
    }
    view->setRightToLeftReading(false);
}

// A line is one paragraph for the bidirectional algorithm however long it
// is: words that run against the view's reading order are drawn in their own
// order along the whole line, not piece by piece, and a caret coming from
// the start edge lands at the end of such a line.
TEST_F(TextViewTest, ALongLineIsDrawnInTheReadingOrderOfTheWholeLine)
{
    const struct {
        const char* name;
        int length;
        bool arabic;
        bool rtlView;
    } cases[] = {
        {"4,000 Arabic, left to right", 4000, true, false},
        {"4,000 Latin, right to left", 4000, false, true},
        {"4,000 Arabic, right to left", 4000, true, true},
        {"5 Mi Arabic, left to right", 5 * 1024 * 1024, true, false},
        {"5 Mi Latin, right to left", 5 * 1024 * 1024, false, true},
        {"5 Mi Latin, left to right", 5 * 1024 * 1024, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = LongLine(c.length, c.arabic);
        const QString text = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nlast");
        const int start = 7;
        const int end = start + c.length;
        const bool against = c.arabic != c.rtlView;
        view->setRightToLeftReading(c.rtlView);
        view->setText(text);
        view->setFocus();
        QScrollBar* bar = view->horizontalScrollBar();
        const int width = view->viewport()->width();

        // Along the row, at either end and in the middle, half a view at a
        // time (so across the places where the line is cut for display): the
        // words on screen follow each other leftwards for Arabic, rightwards
        // for Latin.
        std::vector<int> values{0, bar->maximum()};
        for (int i = 0; i < 60; ++i)
            values.push_back(std::min(bar->maximum(), bar->maximum() / 2 + i * width / 2));
        for (int value : values) {
            bar->setValue(value);
            const int rowY = view->positionRect(start).center().y();
            const int a = view->positionAt(QPoint(1, rowY));
            const int b = view->positionAt(QPoint(width - 2, rowY));
            int previousX = -1;
            int words = 0;
            for (int pos = std::max(start, std::min(a, b)); pos < std::min(end, std::max(a, b)); ++pos) {
                if (text.at(pos - 1) != u' ')
                    continue;
                const QRect r = view->positionRect(pos);
                if (r.isEmpty() || r.x() < 0 || r.x() >= width)
                    continue;
                if (previousX >= 0) {
                    ASSERT_EQ(r.x() < previousX, c.arabic) << "scrolled to " << value << ", word at " << pos;
                }
                previousX = r.x();
                ++words;
            }
            EXPECT_GE(words, 5) << "scrolled to " << value;
        }

        // Scrolled to the start edge, the row shows the line's start, or,
        // against the view's order, its end.
        bar->setValue(c.rtlView ? bar->maximum() : 0);
        const int startEdge = c.rtlView ? width - 2 : 1;
        const int rowY = view->positionRect(start).center().y();
        const int atEdge = view->positionAt(QPoint(startEdge, rowY));
        EXPECT_LE(std::abs(atEdge - (against ? end : start)), 12) << atEdge;

        // Down from the first column of the line above goes to the same place.
        view->setSelStart(0);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_LE(std::abs(view->selStart() - (against ? end : start)), 12) << view->selStart();

        // End shows the line's end, and Shift+End from Home selects the line.
        QTest::keyClick(view, Qt::Key_Home);
        EXPECT_EQ(view->selStart(), start);
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(view->selText(), line);
        const QRect atEnd = view->positionRect(end);
        ASSERT_FALSE(atEnd.isEmpty());
        EXPECT_GE(atEnd.x(), 0);
        EXPECT_LT(atEnd.x(), width);
        EXPECT_EQ(view->positionAt(QPoint(atEnd.x(), atEnd.center().y())), end);
    }
    view->setRightToLeftReading(false);
}

TEST_F(TextViewTest, WithWordWrapALongLineBreaksOnlyAtTheViewsWidth)
{
    view->setWordWrap(true);
    for (const LongLineCase& c : LongLineCases) {
        SCOPED_TRACE(c.name);
        const QString line = LongLine(c.length, c.rtl);
        const QString text = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nnext line");
        const int start = 7;
        const int end = start + c.length;
        view->setRightToLeftReading(c.rtl);
        view->setText(text);
        view->setFocus();

        // Walk down the rows of the long line: each row but the last is full,
        // wherever the line was cut into blocks.
        view->setSelStart(start);
        std::vector<int> rowStarts;
        const int width = view->viewport()->width();
        for (int i = 0; i < 120 && view->lineFromChar(-1) == 1; ++i) {
            QTest::keyClick(view, Qt::Key_Home);
            rowStarts.push_back(view->selStart());
            // The row reaches across the view, and not past it.
            QTest::keyClick(view, Qt::Key_End);
            if (view->selStart() < end) {
                const int x = view->positionRect(view->selStart()).x();
                EXPECT_GE(x, 0) << "row " << i;
                EXPECT_LT(x, width) << "row " << i;
                EXPECT_TRUE(c.rtl ? x < width / 5 : x > width * 4 / 5) << "row " << i << " ends at " << x;
            }
            QTest::keyClick(view, Qt::Key_Down);
        }
        ASSERT_GT(rowStarts.size(), 30u);
        int longest = 0;
        for (std::size_t i = 1; i < rowStarts.size(); ++i)
            longest = std::max(longest, rowStarts[i] - rowStarts[i - 1]);
        for (std::size_t i = 1; i < rowStarts.size(); ++i)
            EXPECT_GE(rowStarts[i] - rowStarts[i - 1], longest - 7) << "row " << i - 1;

        // End stays on its row; at the last row of the line it is the line's end.
        view->setSelStart(start);
        QTest::keyClick(view, Qt::Key_End);
        EXPECT_EQ(view->lineFromChar(-1), 1);
        EXPECT_LT(view->selStart(), rowStarts[1]);
        EXPECT_EQ(view->positionRect(view->selStart()).y(), view->positionRect(start).y());
        view->setSelStart(end - 1);
        QTest::keyClick(view, Qt::Key_End);
        EXPECT_EQ(view->selStart(), end);
        EXPECT_FALSE(view->positionRect(end).isEmpty());
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->lineFromChar(-1), 2);

        // The scroll range counts the rows exactly: the last page ends with the last line.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        EXPECT_FALSE(view->positionRect(int(text.size())).isEmpty());
    }
    view->setRightToLeftReading(false);
    view->setWordWrap(false);
}

// ---------------------------------------------------------------- keys

TEST_F(TextViewTest, KeysMoveAndExtendTheSelection)
{
    QString text = QStringLiteral("abc\r\ndefgh\n");
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    view->setText(text);
    view->setFocus();

    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->selStart(), 3);
    QTest::keyClick(view, Qt::Key_Right);  // over CR LF in one step
    EXPECT_EQ(view->selStart(), 5);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->selStart(), 3);
    QTest::keyClick(view, Qt::Key_Down);   // same column on the next line
    EXPECT_EQ(view->selStart(), 8);
    QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(view->selStart(), 5);
    EXPECT_EQ(view->selLength(), 3);
    EXPECT_EQ(view->selText(), QStringLiteral("def"));

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->selStart(), text.size());
    EXPECT_EQ(view->selLength(), 0);
    EXPECT_GT(view->firstVisibleLine(), 150);
    EXPECT_FALSE(view->positionRect(int(text.size())).isEmpty());

    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_LT(view->selStart(), text.size());
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->selStart(), 0);
    EXPECT_GT(view->selLength(), 0);
    EXPECT_EQ(view->firstVisibleLine(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_GT(view->selStart(), 0);
    EXPECT_EQ(view->selLength(), 0);
}

TEST_F(TextViewTest, WithWordWrapTheArrowsMoveByDisplayRows)
{
    const QString text = QStringLiteral("short\n") + Words(400) + QStringLiteral("\nend");
    view->setWordWrap(true);
    view->setText(text);
    view->setFocus();
    view->setSelStart(view->lineIndex(1));

    // Down stays in the long line, one row further, near the same column.
    const QRect first = view->positionRect(view->selStart());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->lineFromChar(view->selStart()), 1);
    const QRect second = view->positionRect(view->selStart());
    EXPECT_EQ(second.y(), first.y() + first.height());
    EXPECT_NEAR(second.x(), first.x(), 10);

    // End stops at the end of that row, not of the line.
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->positionRect(view->selStart()).y(), second.y());
    EXPECT_LT(view->selStart(), view->lineIndex(2) - 2);

    // Paging through the wrapped line keeps the caret on screen.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view, Qt::Key_PageDown);
        EXPECT_FALSE(view->positionRect(view->selStart()).isEmpty());
    }
    EXPECT_GT(view->firstVisibleLine(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(view->positionRect(int(text.size())).isEmpty());
    view->setWordWrap(false);
}

TEST_F(TextViewTest, InRightToLeftReadingTheLeftArrowMovesForward)
{
    view->setText(ArabicFromAnsi(ArabicBytes));
    view->setRightToLeftReading(true);
    view->setFocus();
    view->setSelStart(0);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->selStart(), 1);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->selStart(), 1);
    EXPECT_EQ(view->selLength(), 1);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->selStart(), 0);
}

TEST_F(TextViewTest, CopyAndSelectAllKeysDoNothingByThemselves)
{
    view->setText(QStringLiteral("some text to keep"));
    view->setFocus();
    view->setSelStart(5);
    view->setSelLength(4);
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_EQ(view->selStart(), 5);
    EXPECT_EQ(view->selLength(), 4);
    // Typing changes nothing either.
    QTest::keyClicks(view, QStringLiteral("xyz"));
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->text(), QStringLiteral("some text to keep"));
}

TEST_F(TextViewTest, KeyReleasesAreSignalledOncePerRealRelease)
{
    view->setText(QStringLiteral("abc"));
    view->setFocus();
    std::vector<int> released;
    QObject::connect(view, &TextView::keyReleased, view, [&](QKeyEvent* e) { released.push_back(e->key()); });
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(released, (std::vector<int>{Qt::Key_Right, Qt::Key_C, Qt::Key_Control}));
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view, &repeat);
    EXPECT_EQ(released.size(), 3u);
}

// ---------------------------------------------------------------- mouse

TEST_F(TextViewTest, MouseClicksDragsAndDoubleClicksSelectAndAreSignalled)
{
    const QString text = QStringLiteral("first line\r\nsecond words here\r\nthird");
    view->setText(text);
    int pressed = 0, moved = 0, released = 0;
    QObject::connect(view, &TextView::mousePressed, view, [&](QMouseEvent*) { ++pressed; });
    QObject::connect(view, &TextView::mouseMoved, view, [&](QMouseEvent* e) {
        ++moved;
        EXPECT_TRUE(e->buttons() & Qt::LeftButton);
    });
    QObject::connect(view, &TextView::mouseReleased, view, [&](QMouseEvent*) { ++released; });

    const int second = view->lineIndex(1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pointOf(second + 7));
    EXPECT_EQ(view->selStart(), second + 7);
    EXPECT_EQ(view->selLength(), 0);

    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pointOf(3));
    QMouseEvent move(QEvent::MouseMove, pointOf(second + 6), view->viewport()->mapToGlobal(pointOf(second + 6)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pointOf(second + 6));
    EXPECT_EQ(view->selStart(), 3);
    EXPECT_EQ(view->selText(), text.mid(3, second + 3));

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pointOf(second + 9));
    EXPECT_EQ(view->selText(), QStringLiteral("words"));

    // A click below the last line goes to the last line.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, view->viewport()->height() - 3));
    EXPECT_EQ(view->lineFromChar(view->selStart()), 2);

    EXPECT_GE(pressed, 4);  // three presses and the double click
    EXPECT_EQ(moved, 1);
    EXPECT_GE(released, 3);
}

TEST_F(TextViewTest, SelectionStaysVisibleWithoutTheFocus)
{
    view->setText(QStringLiteral("select me please"));
    view->setSelStart(0);
    view->setSelLength(9);
    view->clearFocus();
    ASSERT_FALSE(view->hasFocus());
    const QImage image = view->viewport()->grab().toImage();
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint inside = pointOf(4) + QPoint(0, 0);
    int highlighted = 0;
    for (int x = 0; x < 40; ++x) {
        if (image.pixelColor(inside.x() + x - 20, inside.y()) == highlight)
            ++highlighted;
    }
    EXPECT_GT(highlighted, 5);
}

} // namespace
} // namespace zelmora
