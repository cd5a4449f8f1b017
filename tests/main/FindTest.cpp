// Find and Find Next in the main window: stepping through occurrences down
// and up, match case, and the message when nothing is found.

#include "DocumentWindow.h"

#include "FindDialog.h"
#include "MsgFlags.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <vector>

namespace zelmora {
namespace {

using namespace zelmora::testing;

class FindTest : public DocumentWindowTest {
protected:
    void Prepare(const QString& text, int caret, const QString& pattern, bool down, bool matchCase)
    {
        w.txt->setText(text);
        w.txt->setSelStart(caret);
        w.dlgFind->setFindText(pattern);
        w.dlgFind->setDown(down);
        w.dlgFind->setMatchCase(matchCase);
    }

    // F3 in the view: the 0-based start of the occurrence selected, or -1
    // when a message said that nothing was found.
    int FindNext()
    {
        const std::size_t before = messages.Shown.size();
        QTest::keyClick(w.txt, Qt::Key_F3);
        if (messages.Shown.size() > before)
            return -1;
        EXPECT_EQ(w.txt->selLength(), w.dlgFind->findText().size());
        return w.txt->selStart();
    }
};

TEST_F(FindTest, FindNextStepsThroughEveryOccurrence)
{
    struct Case {
        const char16_t* text;
        int caret;
        const char16_t* pattern;
        bool down;
        bool matchCase;
        std::vector<int> steps;   // selection starts found in turn; -1: not found
    };
    const Case cases[] = {
        // The occurrence at the caret is skipped; overlapping ones are found one start at a time.
        {u"abcabc", 0, u"abc", true, false, {3, -1}},
        {u"xaaab", 0, u"aab", true, false, {2}},
        {u"xaaaa", 0, u"aa", true, false, {1, 2, 3, -1}},
        // ASCII letters match in either case unless match case is on; Arabic ones only themselves.
        {u"xabc aBc", 0, u"ABC", true, false, {1, 5, -1}},
        {u"xabc aBc", 0, u"ABC", true, true, {-1}},
        {u"كتاب كتب", 0, u"كتب", true, false, {5, -1}},
        // The caret at the very end.
        {u"abc", 3, u"c", true, false, {-1}},
        {u"abc", 3, u"c", false, false, {2, -1}},
        // Upward, each step goes to the nearest occurrence that begins before the selection.
        {u"abcabc", 6, u"abc", false, false, {3, 0, -1}},
        {u"aaaa", 4, u"aa", false, false, {2, 1, 0, -1}},
        {u"abab", 4, u"b", false, false, {3, 1, -1}},
        {u"abab", 4, u"AB", false, false, {2, 0, -1}},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " / " + pattern.toStdString()
                     + (c.down ? " down" : " up") + (c.matchCase ? " match case" : ""));
        Prepare(QString::fromUtf16(c.text), c.caret, pattern, c.down, c.matchCase);
        std::vector<int> steps;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            steps.push_back(FindNext());
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(FindTest, NothingFoundIsSaidInTheWindowsReadingDirectionAndMovesNothing)
{
    Prepare(QStringLiteral("abc\r\nabc"), 0, QStringLiteral("abd"), true, false);
    w.txt->setSelStart(1);
    w.txt->setSelLength(2);
    EXPECT_EQ(FindNext(), -1);
    w.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(FindNext(), -1);
    ASSERT_EQ(messages.Shown.size(), 2u);
    for (const ShownMessage& m : messages.Shown) {
        EXPECT_EQ(m.Text, QStringLiteral("Cannot find \"abd\""));
        EXPECT_EQ(m.Caption, QStringLiteral("Zelmora"));
        EXPECT_EQ(m.Flags & MB_ICONINFORMATION, MB_ICONINFORMATION);
    }
    EXPECT_EQ(messages.Shown[0].Flags & MB_RTLREADING, 0u);
    EXPECT_EQ(messages.Shown[1].Flags & MB_RTLREADING, MB_RTLREADING);
    EXPECT_EQ(w.txt->selStart(), 1);
    EXPECT_EQ(w.txt->selLength(), 2);
}

TEST_F(FindTest, FindNextBeforeAnyFindTextShowsTheEmptyQuotes)
{
    w.txt->setText(QStringLiteral("abc"));
    QTest::keyClick(w.txt, Qt::Key_F3);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, QStringLiteral("Cannot find \"\""));
}

TEST_F(FindTest, TheDialogsFindButtonSearchesAndLeavesTheStatusBarAndCopyAlone)
{
    w.txt->setText(QStringLiteral("one two\r\nthree two"));
    w.mnuStatusBar->trigger();
    QTest::keyClick(w.txt, Qt::Key_Right);
    const QString status = w.StatusPanel(1)->text();
    EXPECT_EQ(status, QStringLiteral(" Ln 1, Col 2"));

    QTest::keyClick(w.txt, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w.dlgFind->isVisible());
    QTest::keyClicks(w.dlgFind->findChild<QLineEdit*>(), QStringLiteral("TWO"));
    QPushButton* findNext = nullptr;
    for (QPushButton* button : w.dlgFind->findChildren<QPushButton*>()) {
        if (button->isDefault())
            findNext = button;
    }
    ASSERT_NE(findNext, nullptr);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(w.txt->selText(), QStringLiteral("two"));
    EXPECT_EQ(w.txt->selStart(), 4);
    QTest::mouseClick(findNext, Qt::LeftButton);
    EXPECT_EQ(w.txt->selStart(), 15);
    EXPECT_TRUE(w.dlgFind->isVisible());
    EXPECT_TRUE(messages.Shown.empty());
    // A search updates neither the position text nor Copy.
    EXPECT_EQ(w.StatusPanel(1)->text(), status);
    EXPECT_FALSE(w.mnuCopy->isEnabled());

    // Closed, the dialog keeps its find text for F3.
    w.dlgFind->reject();
    w.txt->setSelStart(0);
    QTest::keyClick(w.txt, Qt::Key_F3);
    EXPECT_EQ(w.txt->selStart(), 4);
    EXPECT_TRUE(w.mnuCopy->isEnabled()) << "the release of F3 in the view enables Copy";
}

} // namespace
} // namespace zelmora
