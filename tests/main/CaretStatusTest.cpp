// The caret's line and column in the status bar, and the view options around it.

#include "DocumentWindow.h"

#include "CommonDialogs.h"
#include "DesktopFont.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

namespace zelmora {
namespace {

using namespace zelmora::testing;

class CaretStatusTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        w.txt->setText(QStringLiteral("abc\r\ndefgh\r\nij"));
        w.mnuStatusBar->trigger();
        ASSERT_TRUE(w.StatusBar1->isVisible());
    }

    // A key that moves nothing, pressed and released in the view.
    void TouchKey() { QTest::keyClick(w.txt, Qt::Key_Control); }

    QString Status() const { return w.StatusPanel(1)->text(); }
};

TEST_F(CaretStatusTest, ShowsTheLineAndColumnOfTheSelectionStart)
{
    TouchKey();
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 1"));
    EXPECT_TRUE(w.StatusPanel(0)->text().isEmpty());

    w.txt->setSelStart(8);   // after the third character of the second line
    TouchKey();
    EXPECT_EQ(Status(), QStringLiteral(" Ln 2, Col 4"));

    // Selected from either end: the position of the lower end.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        w.txt->setSelStart(key == Qt::Key_Left ? 9 : 6);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.txt, key, Qt::ShiftModifier);
        EXPECT_EQ(w.txt->selLength(), 3);
        EXPECT_EQ(Status(), QStringLiteral(" Ln 2, Col 2"));
    }

    // The words come from the interface language.
    w.mnuArabic->trigger();
    TouchKey();
    EXPECT_EQ(Status(), QString::fromUtf16(u" سطر 2, عمد 2"));
    w.mnuEnglish->trigger();
}

TEST_F(CaretStatusTest, ChangesOnlyOnKeyReleaseAndMouseActionsInTheView)
{
    TouchKey();
    QTest::keyPress(w.txt, Qt::Key_Right);
    QTest::keyPress(w.txt, Qt::Key_Right);
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 1")) << "held key";
    QTest::keyRelease(w.txt, Qt::Key_Right);
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 3"));

    // Hidden, the bar is left alone; shown again, it has the old text until the next action.
    w.mnuStatusBar->trigger();
    EXPECT_TRUE(w.StatusBar1->isHidden());
    QTest::keyClick(w.txt, Qt::Key_Down);
    w.mnuStatusBar->trigger();
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 3"));

    // Neither Select All nor a new text refreshes it; a mouse press does.
    w.mnuSelectAll->trigger();
    w.txt->setText(QStringLiteral("xyz"));
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 3"));
    const QPoint third = w.txt->positionRect(2).center();
    QTest::mousePress(w.txt->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 3"));
    QTest::mouseRelease(w.txt->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    w.txt->setSelStart(0);
    QTest::mousePress(w.txt->viewport(), Qt::RightButton, Qt::NoModifier, third);
    EXPECT_EQ(Status(), QStringLiteral(" Ln 1, Col 1")) << "any button";
    QTest::mouseRelease(w.txt->viewport(), Qt::RightButton, Qt::NoModifier, third);
}

TEST_F(CaretStatusTest, CountsTheLinesAndColumnsOfTheFileInALongLine)
{
    for (const int length : {4000, 5 * 1024 * 1024}) {
        SCOPED_TRACE(length);
        w.txt->setText(QStringLiteral("abc\r\n") + Repeat(QStringLiteral("word "), length) + QStringLiteral("\r\nend"));
        w.txt->setSelStart(5);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString status;
        } const steps[] = {
            {Qt::Key_End, Qt::NoModifier, QStringLiteral(" Ln 2, Col %1").arg(length + 1)},
            {Qt::Key_Home, Qt::NoModifier, QStringLiteral(" Ln 2, Col 1")},
            {Qt::Key_End, Qt::ShiftModifier, QStringLiteral(" Ln 2, Col 1")},   // the selection's start
            {Qt::Key_Home, Qt::NoModifier, QStringLiteral(" Ln 2, Col 1")},
            {Qt::Key_Down, Qt::NoModifier, QStringLiteral(" Ln 3, Col 1")},
            {Qt::Key_Up, Qt::NoModifier, QStringLiteral(" Ln 2, Col 1")},
            {Qt::Key_End, Qt::NoModifier, QStringLiteral(" Ln 2, Col %1").arg(length + 1)},
            {Qt::Key_Down, Qt::NoModifier, QStringLiteral(" Ln 3, Col 4")},
        };
        for (const Step& step : steps) {
            QTest::keyClick(w.txt, step.key, step.modifiers);
            EXPECT_EQ(Status(), step.status);
            if (step.modifiers & Qt::ShiftModifier) {
                EXPECT_EQ(w.txt->selLength(), length) << "the whole line";
            }
        }
    }
}

// Words against the view's reading order (Arabic in left-to-right reading,
// Latin in right-to-left): the keys still go by the line of the file.
TEST_F(CaretStatusTest, CountsTheColumnsOfALongLineReadAgainstTheView)
{
    const struct {
        int length;
        bool rtl;
    } cases[] = {{4000, false}, {4000, true}, {5 * 1024 * 1024, false}, {5 * 1024 * 1024, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.length << (c.rtl ? " right to left" : " left to right"));
        const QString word = c.rtl ? QStringLiteral("word ") : QString::fromUtf16(u"\u0643\u0644\u0645\u0629 ");
        w.txt->setRightToLeftReading(c.rtl);
        // Ending in a letter: a space at the end of a line stays at its end.
        const QString line = Repeat(word, c.length - 1) + word.at(0);
        w.txt->setText(QStringLiteral("abc\r\n") + line + QStringLiteral("\r\nend"));
        w.txt->setSelStart(5);
        const QString end = QStringLiteral(" Ln 2, Col %1").arg(c.length + 1);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString status;
        } const steps[] = {
            {Qt::Key_End, Qt::NoModifier, end},
            {Qt::Key_Home, Qt::NoModifier, QStringLiteral(" Ln 2, Col 1")},
            {Qt::Key_End, Qt::ShiftModifier, QStringLiteral(" Ln 2, Col 1")},
            {Qt::Key_Home, Qt::ControlModifier, QStringLiteral(" Ln 1, Col 1")},
        };
        for (const Step& step : steps) {
            QTest::keyClick(w.txt, step.key, step.modifiers);
            EXPECT_EQ(Status(), step.status);
        }
        // The line's end is at the start edge, under the first column above
        // (the text engine puts the caret within the last word).
        QTest::keyClick(w.txt, Qt::Key_Down);
        EXPECT_EQ(w.txt->lineFromChar(-1), 1);
        EXPECT_GE(w.txt->selStart(), 5 + c.length - 5) << Status().toStdString();
    }
    w.txt->setRightToLeftReading(false);
}

TEST_F(CaretStatusTest, PanelsTakeThreeQuartersAndAQuarterOfTheOuterWidth)
{
    // The panels ask for their widths with the bar shown, and the window keeps its size.
    w.resize(747 - (w.frameGeometry().width() - w.width()), w.height());
    QCoreApplication::processEvents();
    ASSERT_EQ(w.frameGeometry().width(), 747);
    EXPECT_EQ(w.StatusPanel(0)->panelWidth(), 558);
    EXPECT_EQ(w.StatusPanel(1)->panelWidth(), 186);
}

// In a large desktop font the caret's panel is wider than a quarter of a
// window that fits a small screen: it keeps its figures, in either language.
TEST(CaretStatusLargeFont, ThePanelKeepsTheFiguresOfTheLineAndColumn)
{
    const testing::ScopedDesktopFont desktop(22);
    TfrmMain w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.mnuStatusBar->trigger();
    w.txt->setText(QStringLiteral("abc\r\ndefgh"));
    for (QAction* language : {w.mnuArabic, w.mnuEnglish}) {
        SCOPED_TRACE(language->objectName().toStdString());
        language->trigger();
        w.resize(683 - (w.frameGeometry().width() - w.width()), w.height());
        QTest::keyClick(w.txt, Qt::Key_Down);
        QCoreApplication::processEvents();
        StatusBarPanel* panel = w.StatusPanel(1);
        ASSERT_TRUE(panel->text().contains(QStringLiteral("2, "))) << panel->text().toStdString();
        EXPECT_GE(panel->contentsRect().width(), QFontMetrics(panel->font()).horizontalAdvance(panel->text()));
        EXPECT_LE(w.StatusBar1->width(), w.width());
    }
}

TEST_F(CaretStatusTest, WordWrapHidesTheBarAndTurningItOffBringsBackTheBarAskedFor)
{
    w.txt->setSelStart(6);
    w.txt->setSelLength(3);
    w.mnuWordWrap->trigger();
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_TRUE(w.mnuStatusBar->isChecked());
    EXPECT_FALSE(w.mnuStatusBar->isEnabled());
    EXPECT_FALSE(w.mnuGoto->isEnabled());
    EXPECT_EQ(w.txt->selStart(), 6);
    EXPECT_EQ(w.txt->selLength(), 3);

    w.mnuWordWrap->trigger();
    EXPECT_TRUE(w.StatusBar1->isVisible()) << "the item is still checked";
    EXPECT_TRUE(w.mnuGoto->isEnabled());

    w.mnuStatusBar->trigger();
    w.mnuWordWrap->trigger();
    w.mnuWordWrap->trigger();
    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_FALSE(w.mnuStatusBar->isChecked());
}

TEST_F(CaretStatusTest, TheFontDialogChangesTheFontOnlyWhenConfirmed)
{
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(14);
    const QFont before = w.txt->font();
    for (bool confirm : {false, true}) {
        DialogResponder responder;
        responder.font = [&](const QFont& start) -> std::optional<QFont> {
            EXPECT_EQ(start, before);
            if (!confirm)
                return std::nullopt;
            return chosen;
        };
        ScopedDialogResponder scope(responder);
        w.cmpCodePage->setFocus();
        w.mnuFont->trigger();
        EXPECT_EQ(w.txt->font(), confirm ? chosen : before);
        EXPECT_TRUE(w.txt->hasFocus());
    }
}

} // namespace
} // namespace zelmora
