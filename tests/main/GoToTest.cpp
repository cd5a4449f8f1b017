// The go-to dialog on its own, and the Go to command of the main window.

#include "DocumentWindow.h"

#include "DesignScale.h"
#include "DesktopFont.h"
#include "OnScreen.h"
#include "Screen.h"
#include "ScreenFit.h"
#include "Tag.h"
#include "fGoto.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <functional>
#include <utility>

namespace zelmora {
namespace {

using namespace zelmora::testing;

// With a 22-point desktop font (2.75 times the design's 8) the dialog and its
// font grow by that ratio; every control still holds its text, and the line
// box stays beside the label inside the dialog.
TEST(GoToDialog, GrowsWithALargeDesktopFont)
{
    const ScopedDesktopFont desktop(22);
    QWidget owner;
    TfrmGoTo dialog(&owner);
    const double ratio = 2.75 * ScreenPixelsPerInch() / 96.0;
    EXPECT_DOUBLE_EQ(dialog.font().pointSizeF(), 22);
    EXPECT_NEAR(dialog.width(), 268 * ratio, 1);
    EXPECT_NEAR(dialog.height(), 91 * ratio, 1);
    dialog.show();
    const QFontMetrics metrics(dialog.font());
    EXPECT_GE(dialog.Label1->width(), metrics.horizontalAdvance(dialog.Label1->text()));
    for (const QWidget* control : {static_cast<QWidget*>(dialog.txtLineNo), static_cast<QWidget*>(dialog.btOk),
                                   static_cast<QWidget*>(dialog.btCancel)})
        EXPECT_GE(control->height(), metrics.height()) << control->objectName().toStdString();
    for (const QPushButton* button : {dialog.btOk, dialog.btCancel})
        EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()));
    EXPECT_GT(dialog.txtLineNo->x(), dialog.Label1->geometry().right());
    EXPECT_LE(dialog.txtLineNo->geometry().right(), dialog.width());
    EXPECT_GT(dialog.btOk->y(), dialog.txtLineNo->geometry().bottom());
    dialog.hide();
}

// With a 22-point desktop font on a screen without room for the grown
// design (the suite runs this again on a 1366x768 screen scaled by 2), the
// dialog gives up the design's spare width and keeps to the screen, its
// controls whole inside it and the line box beside the label, in English
// and mirrored in Arabic.
TEST(GoToDialog, FitsTheScreenWithALargeFont)
{
    const ScopedDesktopFont desktop(22);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QWidget owner;
        owner.setGeometry(WorkAreaFor(&owner).adjusted(40, 40, -40, -40));
        owner.show();
        TfrmGoTo dialog(&owner);
        if (arabic) {
            LoadArabicStrings();
            LocalizeForm(&dialog);
        }
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ExpectWholeOnScreen(dialog);
        for (const QWidget* control : {static_cast<QWidget*>(dialog.Label1), static_cast<QWidget*>(dialog.txtLineNo),
                                       static_cast<QWidget*>(dialog.btOk), static_cast<QWidget*>(dialog.btCancel)})
            EXPECT_TRUE(dialog.rect().contains(control->geometry())) << control->objectName().toStdString();
        const QRect label = dialog.Label1->geometry();
        const QRect edit = dialog.txtLineNo->geometry();
        EXPECT_FALSE(label.intersects(edit));
        EXPECT_EQ(edit.center().x() < label.center().x(), arabic);
        EXPECT_EQ(dialog.btOk->x() > dialog.btCancel->x(), arabic);
        dialog.hide();
        LoadEnglishStrings();
    }
}

class GoToTest : public DocumentWindowTest {
protected:
    void SetUp() override
    {
        DocumentWindowTest::SetUp();
        frmGoTo = &goTo;
    }
    void TearDown() override { frmGoTo = nullptr; }

    // Ctrl+G in the view; answer acts in the shown dialog. A dialog that it
    // leaves open is closed by its close box.
    void Goto(const std::function<void(TfrmGoTo&)>& answer)
    {
        bool answered = false;
        QTimer::singleShot(0, &goTo, [&] {
            answered = true;
            EXPECT_TRUE(goTo.isVisible());
            EXPECT_EQ(goTo.focusWidget(), goTo.txtLineNo);
            answer(goTo);
            if (goTo.isVisible())
                goTo.close();
        });
        QTest::keyClick(w.txt, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(goTo.isVisible());
    }

    // Types number over the box's text and presses OK.
    void GotoLine(const QString& number)
    {
        Goto([&](TfrmGoTo& dialog) {
            dialog.txtLineNo->selectAll();
            QTest::keyClick(dialog.txtLineNo, Qt::Key_Backspace);
            QTest::keyClicks(dialog.txtLineNo, number);
            QTest::mouseClick(dialog.btOk, Qt::LeftButton);
        });
    }

    // 300 lines "line 0" .. "line 299", the caret in column 2 of line 150.
    void LoadLines()
    {
        QString text;
        for (int i = 0; i < 300; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        w.txt->setText(text);
        w.txt->lineScroll(140);
        w.txt->setSelStart(w.txt->lineIndex(150) + 2);
    }

    int CaretLine() const { return w.txt->lineFromChar(w.txt->selStart()); }

    TfrmGoTo goTo{&w};
};

TEST(GoToDialog, ComponentsAsDesigned)
{
    QWidget owner;
    TfrmGoTo dialog(&owner);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmGoTo"));
    EXPECT_EQ(Tag(&dialog), 121);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Goto line"));
    EXPECT_EQ(dialog.size(), QSize(268, 91));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.font().family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    struct Control {
        QWidget* control;
        const char* name;
        QRect geometry;
        int tag;
        QString text;
        const char* designText;
    };
    const Control controls[] = {
        {dialog.txtLineNo, "txtLineNo", QRect(79, 12, 86, 21), 0, dialog.txtLineNo->text(), "1"},
        {dialog.Label1, "Label1", dialog.Label1->geometry(), 10204, dialog.Label1->text(), "Line Number:"},
        {dialog.btOk, "btOk", QRect(12, 48, 75, 25), 10103, dialog.btOk->text(), "OK"},
        {dialog.btCancel, "btCancel", QRect(120, 48, 75, 25), 10104, dialog.btCancel->text(), "Cancel"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.control->parent(), &dialog);
        EXPECT_EQ(c.control->geometry(), c.geometry);
        EXPECT_EQ(Tag(c.control), c.tag);
        EXPECT_EQ(c.text, QString::fromLatin1(c.designText));
    }
    // The label takes the width of its text in whatever font stands in for Tahoma.
    EXPECT_EQ(dialog.Label1->pos(), QPoint(12, 15));
    EXPECT_GE(dialog.Label1->width(), dialog.Label1->fontMetrics().horizontalAdvance(dialog.Label1->text()));
    for (QPushButton* button : {dialog.btOk, dialog.btCancel}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
}

TEST(GoToDialog, ShowsBelowTheMainWindowsCornerWithinTheScreen)
{
    const QRect screen = ScreenRect();
    QWidget owner;
    owner.resize(300, 200);
    TfrmGoTo dialog(&owner);
    dialog.show();   // the size of the frame is known once it has been shown
    dialog.hide();
    struct Case {
        QPoint owner;
        QPoint expected;
    };
    const int right = screen.width() - dialog.frameGeometry().width();
    const int bottom = screen.height() - dialog.frameGeometry().height();
    const Case cases[] = {
        {{100, 50}, {103, 130}},
        {{-50, -200}, {0, 0}},
        {{screen.width() - 10, screen.height() - 20}, {right, bottom}},
    };
    for (const Case& c : cases) {
        owner.move(c.owner);
        dialog.FAccepted = true;
        dialog.show();
        EXPECT_FALSE(dialog.FAccepted);
        EXPECT_EQ(dialog.frameGeometry().topLeft(), c.expected) << c.owner.x() << ", " << c.owner.y();
        dialog.hide();
    }
}

// The whole label, colon included, stays clear of the edit box in either
// language, whatever font stands in for Tahoma, and the box stays inside.
TEST(GoToDialog, TheEditBoxNeverCoversTheLabel)
{
    QWidget owner;
    TfrmGoTo dialog(&owner);
    dialog.setObjectName(QStringLiteral("frmGoTo"));
    bool first = true;
    for (const bool arabic : {false, true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        // Each switch mirrors the dialog once.
        if (!std::exchange(first, false)) {
            if (arabic)
                LoadArabicStrings();
            else
                LoadEnglishStrings();
            LocalizeForm(&dialog);
        }
        // A wide stand-in face.
        QFont font = dialog.font();
        font.setPointSize(11);
        dialog.Label1->setFont(font);
        dialog.show();
        const QRect label = dialog.Label1->geometry();
        const QRect edit = dialog.txtLineNo->geometry();
        EXPECT_GE(label.width(), dialog.Label1->fontMetrics().horizontalAdvance(dialog.Label1->text()));
        if (dialog.isRightToLeft())
            EXPECT_LT(edit.right(), label.left()) << edit.right() << " " << label.left();
        else
            EXPECT_GT(edit.left(), label.right()) << edit.left() << " " << label.right();
        EXPECT_TRUE(dialog.rect().contains(edit));
        EXPECT_GE(edit.width(), 40);
        dialog.hide();
    }
    EXPECT_FALSE(dialog.isRightToLeft());
}

TEST(GoToDialog, OnlyDigitsAreTypedAndOnlyAFocusedButtonTakesEnter)
{
    QWidget owner;
    TfrmGoTo dialog(&owner);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.txtLineNo->selectAll();
    QTest::keyClicks(dialog.txtLineNo, QStringLiteral("1x2-3 "));
    EXPECT_EQ(dialog.txtLineNo->text(), QStringLiteral("123"));

    // Enter in the line box and Esc anywhere do nothing.
    QTest::keyClick(dialog.txtLineNo, Qt::Key_Return);
    QTest::keyClick(dialog.txtLineNo, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.FAccepted);

    dialog.btOk->setFocus();
    QTest::keyClick(dialog.btOk, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.btOk, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.FAccepted);

    dialog.show();
    dialog.btCancel->setFocus();
    QTest::keyClick(dialog.btCancel, Qt::Key_Space);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.FAccepted);
}

TEST_F(GoToTest, TheTargetLineTakesTheCaretLinesRowOnScreen)
{
    LoadLines();
    w.mnuStatusBar->trigger();
    const int top = w.txt->firstVisibleLine();
    GotoLine(QStringLiteral("200"));
    EXPECT_EQ(w.txt->selStart(), w.txt->lineIndex(199));
    EXPECT_EQ(w.txt->selLength(), 0);
    EXPECT_EQ(w.txt->firstVisibleLine(), top + 199 - 150);
    EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral(" Ln 200, Col 1"));
    EXPECT_EQ(w.focusWidget(), w.txt);

    GotoLine(QStringLiteral("1"));
    EXPECT_EQ(w.txt->selStart(), 0);
    EXPECT_EQ(w.txt->firstVisibleLine(), 0);
    EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral(" Ln 1, Col 1"));
}

TEST_F(GoToTest, LinesThatAreNotThereOrNotNumbers)
{
    LoadLines();
    const int caret = w.txt->selStart();

    // Past the last line: the selection goes, the caret stays, the view goes to the end.
    w.txt->setSelLength(3);
    GotoLine(QStringLiteral("100000"));
    EXPECT_EQ(w.txt->selStart(), caret + 3);
    EXPECT_EQ(w.txt->selLength(), 0);
    const int last = w.txt->firstVisibleLine();
    w.txt->lineScroll(1);
    EXPECT_EQ(w.txt->firstVisibleLine(), last) << "scrolled as far as it goes";

    // Line 0 is the start of the caret's own line.
    GotoLine(QStringLiteral("0"));
    EXPECT_EQ(w.txt->selStart(), w.txt->lineIndex(150));

    // No number, or one beyond 32 bits, is line 1.
    for (const QString& number : {QString(), QStringLiteral("99999999999")}) {
        w.txt->setSelStart(w.txt->lineIndex(42));
        GotoLine(number);
        EXPECT_EQ(w.txt->selStart(), 0) << number.toStdString();
    }
}

TEST_F(GoToTest, CancelAndTheCloseBoxMoveNothingButRefreshTheStatusBar)
{
    LoadLines();
    const int caret = w.txt->selStart();
    const int top = w.txt->firstVisibleLine();
    for (bool closeBox : {false, true}) {
        Goto([&](TfrmGoTo& dialog) {
            QTest::keyClicks(dialog.txtLineNo, QStringLiteral("5"));
            if (closeBox)
                dialog.close();
            else
                QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
        });
        EXPECT_EQ(w.txt->selStart(), caret);
        EXPECT_EQ(w.txt->firstVisibleLine(), top);
        EXPECT_EQ(w.focusWidget(), w.txt);
    }

    w.mnuStatusBar->trigger();
    w.txt->setSelStart(w.txt->lineIndex(7) + 3);   // no key or mouse event: the panel is stale
    Goto([](TfrmGoTo& dialog) { QTest::mouseClick(dialog.btCancel, Qt::LeftButton); });
    EXPECT_EQ(w.StatusPanel(1)->text(), QStringLiteral(" Ln 8, Col 4"));
}

TEST_F(GoToTest, TheBoxShowsTheNumberEnteredLastTime)
{
    LoadLines();
    QString shown;
    Goto([&](TfrmGoTo& dialog) { shown = dialog.txtLineNo->text(); });
    EXPECT_EQ(shown, QStringLiteral("1"));
    GotoLine(QStringLiteral("17"));
    Goto([&](TfrmGoTo& dialog) {
        shown = dialog.txtLineNo->text();
        // Typing replaces the number shown.
        QTest::keyClicks(dialog.txtLineNo, QStringLiteral("3"));
        QTest::mouseClick(dialog.btOk, Qt::LeftButton);
    });
    EXPECT_EQ(shown, QStringLiteral("17"));
    EXPECT_EQ(CaretLine(), 2);
}

} // namespace
} // namespace zelmora
