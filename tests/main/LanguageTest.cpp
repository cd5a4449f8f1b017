// Switching the interface between English and mirrored right-to-left Arabic.

#include "DocumentWindow.h"

#include "Anchors.h"
#include "fAbout.h"
#include "fGoto.h"
#include "FindDialog.h"
#include "MsgFlags.h"
#include "Tag.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <vector>

namespace zelmora {
namespace {

using namespace zelmora::testing;

class LanguageTest : public DocumentWindowTest {
protected:
    // Where a control of the code page strip is, and how it is anchored.
    struct Placement {
        int left, right;   // distances to the strip's left and right edges
        TAnchors anchors;
        bool operator==(const Placement&) const = default;
    };
    Placement Of(const QWidget* control) const
    {
        const int stripWidth = w.Panel1->width();
        return {control->x(), stripWidth - control->x() - control->width(), Anchors(control)};
    }
};

TEST_F(LanguageTest, ArabicMirrorsTheStripAndEnglishPutsItBack)
{
    const Placement label = Of(w.Label1);
    const Placement list = Of(w.cmpCodePage);
    ASSERT_EQ(label.anchors, TAnchors(akTop | akRight));

    w.mnuArabic->trigger();
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.menuBar()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.mnuFile->layoutDirection(), Qt::RightToLeft) << "menus are windows of their own";
    EXPECT_EQ(w.cmpCodePage->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(w.txt->rightToLeftReading());
    // The label's Arabic caption is wider: it grew from its left edge, now anchored.
    const Placement arabicLabel = Of(w.Label1);
    EXPECT_EQ(arabicLabel.left, label.right);
    EXPECT_EQ(arabicLabel.anchors, TAnchors(akTop | akLeft));
    EXPECT_EQ(Of(w.cmpCodePage), (Placement{list.right, list.left, akTop | akLeft}));
    // What the window's layouts place is mirrored by them, never also by hand.
    const std::vector<const QWidget*> laidOutParts{w.menuBar(), w.centralWidget(), w.Panel1, w.pnlHost, w.txt,
                                                    w.StatusBar1};
    for (const QWidget* laidOut : laidOutParts) {
        EXPECT_EQ(laidOut->property("zelmora.anchors"), QVariant()) << laidOut->objectName().toStdString();
    }

    // Anchored left now: a wider window leaves them at the left edge.
    w.resize(w.width() + 90, w.height());
    EXPECT_EQ(Of(w.cmpCodePage).left, list.right);

    w.resize(w.width() - 90, w.height());
    w.mnuEnglish->trigger();
    EXPECT_EQ(w.layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(w.txt->rightToLeftReading());
    EXPECT_EQ(Of(w.Label1), label);
    EXPECT_EQ(Of(w.cmpCodePage), list);
}

TEST_F(LanguageTest, CaptionsFollowTheTableExceptTheLanguageItems)
{
    const QString arabicItem = w.mnuArabic->text();
    EXPECT_EQ(w.mnuOpen->text(), QStringLiteral("Open"));
    EXPECT_EQ(w.mnuForrmat->title(), QStringLiteral("Format"));

    w.mnuArabic->trigger();
    EXPECT_EQ(w.mnuFile->title(), QString::fromUtf16(u"ملف"));
    EXPECT_EQ(w.Label1->text(), QString::fromUtf16(u"صفحة الترميز:"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora"));
    EXPECT_TRUE(w.mnuArabic->isChecked());
    EXPECT_FALSE(w.mnuEnglish->isChecked());
    EXPECT_EQ(w.mnuArabic->text(), arabicItem);
    EXPECT_EQ(w.mnuEnglish->text(), QStringLiteral("English"));

    w.mnuEnglish->trigger();
    EXPECT_EQ(w.mnuFile->title(), QStringLiteral("File"));
    EXPECT_EQ(w.mnuArabic->text(), arabicItem);
}

TEST_F(LanguageTest, TheLoadedTextCaretAndCaptionSurviveASwitch)
{
    const QString name = Write("kitab.txt", Repeat(std::vector<std::uint8_t>{'a', 'b', '\r', '\n'}, 4000));
    w.OpenFile(name);
    const QString text = w.txt->text();
    w.txt->lineScroll(300);
    w.txt->setSelStart(w.txt->lineIndex(310) + 1);
    w.txt->setSelLength(1);
    const int first = w.txt->firstVisibleLine();

    w.mnuArabic->trigger();
    EXPECT_EQ(w.txt->text(), text);
    EXPECT_EQ(w.txt->firstVisibleLine(), first);
    EXPECT_EQ(w.txt->selStart(), w.txt->lineIndex(310) + 1);
    EXPECT_EQ(w.txt->selLength(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora - ") + name);
    EXPECT_TRUE(w.mnuFind->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), w.txt);
}

TEST_F(LanguageTest, ChoosingTheLanguageInForceChangesNothing)
{
    w.mnuArabic->trigger();
    const Placement list = Of(w.cmpCodePage);
    const QString file = w.mnuFile->title();
    w.mnuArabic->trigger();
    EXPECT_EQ(Of(w.cmpCodePage), list);
    EXPECT_EQ(w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(w.mnuFile->title(), file);
    EXPECT_TRUE(w.mnuArabic->isChecked());
    EXPECT_FALSE(w.mnuEnglish->isChecked());

    w.mnuEnglish->trigger();
    const Placement english = Of(w.cmpCodePage);
    w.mnuEnglish->trigger();
    EXPECT_EQ(Of(w.cmpCodePage), english);
    EXPECT_TRUE(w.mnuEnglish->isChecked());
}

TEST_F(LanguageTest, TheGoToDialogAndTheAboutBoxSwitchWithTheMainWindow)
{
    TfrmGoTo goTo(&w);
    TfrmAbout about(&w);
    const QRect ok = goTo.btOk->geometry();
    const QRect button = about.Button1->geometry();
    EXPECT_EQ(goTo.btOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(goTo.btCancel->text(), QStringLiteral("Cancel"));

    w.mnuArabic->trigger();
    for (QWidget* dialog : {static_cast<QWidget*>(&goTo), static_cast<QWidget*>(&about)})
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(goTo.btOk->geometry(), QRect(goTo.width() - ok.right() - 1, ok.y(), ok.width(), ok.height()));
    EXPECT_EQ(Anchors(goTo.btOk), TAnchors(akTop | akRight));
    EXPECT_EQ(about.Button1->x(), about.width() - button.right() - 1);
    EXPECT_EQ(Anchors(about.Button1), TAnchors(akTop | akRight));
    EXPECT_EQ(about.windowTitle(), QString()) << "Tag 0: captioned again when opened";

    w.mnuEnglish->trigger();
    EXPECT_EQ(goTo.btOk->geometry(), ok);
    EXPECT_EQ(about.Button1->geometry(), button);
    EXPECT_EQ(goTo.btOk->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(goTo.btCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(goTo.layoutDirection(), Qt::LeftToRight);
}

TEST_F(LanguageTest, AnArabicMessageKeepsAFileNameInItsOwnOrder)
{
    w.mnuArabic->trigger();
    const QString gone = Path(dir / "R&D notes.txt");
    w.OpenFile(gone);
    ASSERT_EQ(messages.Shown.size(), 1u);
    const ShownMessage& m = messages.Shown[0];
    EXPECT_TRUE(m.Flags & MB_RTLREADING);
    QString quoted = gone;
    quoted.replace(u'&', QStringLiteral("&&"));
    EXPECT_TRUE(m.Detail.contains(QChar(0x2066) + quoted + QChar(0x2069))) << m.Detail.toStdString();
}

} // namespace
} // namespace zelmora

namespace zelmora {
namespace {

using namespace zelmora::testing;

class FindDialogLanguageTest : public DocumentWindowTest {};

// The Find dialog speaks the interface's language and reads in its direction;
// its layouts mirror it.
TEST_F(FindDialogLanguageTest, FollowsTheInterfaceLanguage)
{
    struct Case {
        QAction* Item;
        QString Title;
        QString FindNext;
        Qt::LayoutDirection Direction;
    } const cases[] = {
        {w.mnuArabic, QStringLiteral("بحث"), QStringLiteral("بحث &تالي"), Qt::RightToLeft},
        {w.mnuEnglish, QStringLiteral("Find"), QStringLiteral("&Find Next"), Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        c.Item->trigger();
        EXPECT_EQ(w.dlgFind->windowTitle(), c.Title);
        EXPECT_EQ(w.dlgFind->layoutDirection(), c.Direction);
        const auto buttons = w.dlgFind->findChildren<QPushButton*>();
        const bool found = std::any_of(buttons.begin(), buttons.end(),
                                       [&](const QPushButton* b) { return b->text() == c.FindNext; });
        EXPECT_TRUE(found) << c.Title.toStdString();
    }
}

} // namespace
} // namespace zelmora
