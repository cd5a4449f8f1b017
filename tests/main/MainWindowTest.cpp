#include "fMain.h"

#include "ApplicationTitle.h"
#include "CommonDialogs.h"
#include "DesignScale.h"
#include "DesktopFont.h"
#include "FindDialog.h"
#include "StatusBarPanel.h"
#include "Tag.h"
#include "TempDir.h"
#include "TextView.h"
#include "uLocal_Zelmora.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTextLayout>
#include <QUrl>

#include <memory>

namespace zelmora {
namespace {

using testing::TempDir;

QString Path(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// The main window as the program shows it, with the text view focused.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<TfrmMain>();
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->txt->setFocus();
    }

    TfrmMain& w() { return *window_; }

    std::unique_ptr<TfrmMain> window_;
};

TEST(MainWindowStartUp, ComponentsAndStateAsDesigned)
{
    TfrmMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Zelmora"));
    EXPECT_EQ(Tag(&w), 120);
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Zelmora"));
    EXPECT_EQ(CurrentLanguage, 0);

    EXPECT_EQ(w.FCodePage, 0);
    EXPECT_EQ(w.FCodePageTable, CodePageTable{});
    EXPECT_TRUE(w.FFileName.isEmpty());
    EXPECT_EQ(w.FBaseCaption, QStringLiteral("Zelmora"));
    EXPECT_FALSE(w.FWordWrap);

    EXPECT_TRUE(w.txt->isReadOnly());
    EXPECT_EQ(w.txt->maxLength(), 8388608);
    EXPECT_TRUE(w.txt->text().isEmpty());
    EXPECT_EQ(w.txt->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(w.txt->font().pointSize(), 11);
    EXPECT_EQ(w.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(w.font().pointSize(), 8);

    EXPECT_TRUE(w.StatusBar1->isHidden());
    EXPECT_EQ(w.StatusPanel(0)->panelWidth(), 100);
    EXPECT_EQ(w.StatusPanel(1)->panelWidth(), 50);

    EXPECT_EQ(w.cmpCodePage->currentIndex(), -1);
    QStringList names;
    for (int i = 0; i < w.cmpCodePage->count(); ++i)
        names.append(w.cmpCodePage->itemText(i));
    EXPECT_EQ(names, QStringList({"WINDOWS", "NAFITHA", "SAKHR", "ADOS", "IBM", "APTEC", "ASMO406", "AWORD", "UTF-8",
                                  "IBM864", "CP720", "ISO-8859-6", "MACARABIC", "UTF-16"}));
    EXPECT_FALSE(w.cmpCodePage->isEditable());
    EXPECT_EQ(w.cmpCodePage->maxVisibleItems(), 10);
    EXPECT_EQ(w.cmpCodePage->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Code Page:"));
    EXPECT_EQ(w.cmpCodePage->geometry(), QRect(570, 0, 120, 21));

    EXPECT_EQ(w.pos(), QPoint(298, 112));
    EXPECT_EQ(w.width(), 731);
    EXPECT_EQ(w.height() - w.MainMenu1->sizeHint().height(), 544);
}

// Where the desktop's font is larger than the design's 8 points the window's
// fonts and sizes grow by that ratio, and not where it is smaller; the menu
// bar takes the desktop's menu font, never the window's.
TEST(MainWindowStartUp, FollowsTheDesktopsFontSize)
{
    const struct {
        qreal desktopPoints;
        double fontRatio;
    } cases[] = {{6, 1.0}, {22, 2.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktopPoints);
        const testing::ScopedDesktopFont desktop(c.desktopPoints);
        QFont menuFont = QApplication::font();
        menuFont.setPointSizeF(14);
        testing::ScopedDesktopFont::SetMenuBarFont(menuFont);
        TfrmMain w;
        const double ratio = c.fontRatio * ScreenPixelsPerInch() / 96.0;
        EXPECT_DOUBLE_EQ(w.font().pointSizeF(), 8 * c.fontRatio);
        EXPECT_DOUBLE_EQ(w.txt->font().pointSizeF(), 11 * c.fontRatio);
        EXPECT_DOUBLE_EQ(w.MainMenu1->font().pointSizeF(), 14);
        EXPECT_NEAR(w.width(), 731 * ratio, 1);
        EXPECT_NEAR(w.height() - w.MainMenu1->sizeHint().height(), 544 * ratio, 1);
        EXPECT_NEAR(w.cmpCodePage->width(), 120 * ratio, 1);
        // The strip holds its label and list in their grown font.
        const QFontMetrics metrics(w.font());
        EXPECT_GE(w.Panel1->height(), metrics.height());
        EXPECT_GE(w.Label1->width(), metrics.horizontalAdvance(w.Label1->text()));
        EXPECT_LT(w.Label1->geometry().right(), w.cmpCodePage->x());
        EXPECT_GE(w.cmpCodePage->width(), metrics.horizontalAdvance(QStringLiteral("ISO-8859-6")));
    }
}

TEST(MainWindowStartUp, MenuAsDesigned)
{
    TfrmMain w;
    struct Item {
        QMenu* menu;          // the menu holding the item
        QAction* item;
        int tag;
        const char16_t* caption;
        QKeySequence shortcut;
        bool enabled;
        bool checkable;
        bool checked;
    };
    const Item items[] = {
        {w.mnuFile, w.mnuOpen, 20101, u"Open", QKeySequence(Qt::CTRL | Qt::Key_O), true, false, false},
        {w.mnuFile, w.mnuSaveAs, 20102, u"Save As...", {}, true, false, false},
        {w.mnuFile, w.N1, 0, u"", {}, true, false, false},
        {w.mnuFile, w.mnuExit, 20103, u"Exit", {}, true, false, false},
        {w.mnuEdit, w.mnuCopy, 20201, u"Copy", QKeySequence(Qt::CTRL | Qt::Key_C), false, false, false},
        {w.mnuEdit, w.N2, 0, u"", {}, true, false, false},
        {w.mnuEdit, w.mnuFind, 20202, u"Find", QKeySequence(Qt::CTRL | Qt::Key_F), false, false, false},
        {w.mnuEdit, w.mnuFindNext, 20203, u"Find Next", QKeySequence(Qt::Key_F3), false, false, false},
        {w.mnuEdit, w.mnuGoto, 20204, u"Goto...", QKeySequence(Qt::CTRL | Qt::Key_G), true, false, false},
        {w.mnuEdit, w.N3, 0, u"", {}, true, false, false},
        {w.mnuEdit, w.mnuSelectAll, 20205, u"Select All", QKeySequence(Qt::CTRL | Qt::Key_A), false, false, false},
        {w.mnuEdit, w.mnuDetectCodePage, 20206, u"Detect Code Page", QKeySequence(Qt::CTRL | Qt::Key_D), false, false, false},
        {w.mnuForrmat, w.mnuWordWrap, 20301, u"Word Wrap", {}, true, true, false},
        {w.mnuForrmat, w.mnuFont, 20302, u"Font...", {}, true, false, false},
        {w.mnuView, w.mnuLanguage->menuAction(), 0, u"Language", {}, true, false, false},
        {w.mnuView, w.N4, 0, u"", {}, true, false, false},
        {w.mnuView, w.mnuStatusBar, 20401, u"Status Bar", {}, true, true, false},
        {w.mnuLanguage, w.mnuArabic, 0, u"عربي", {}, true, true, false},
        {w.mnuLanguage, w.mnuEnglish, 0, u"English", {}, true, true, true},
        {w.mnuHelp, w.mnuAbout, 20601, u"About Zelmora", {}, true, false, false},
    };
    QMap<QMenu*, QList<QAction*>> expectedOrder;
    for (const Item& i : items) {
        SCOPED_TRACE(QString::fromUtf16(i.caption).toStdString());
        expectedOrder[i.menu].append(i.item);
        EXPECT_EQ(Tag(i.item), i.tag);
        EXPECT_EQ(i.item->text(), QString::fromUtf16(i.caption));
        EXPECT_EQ(i.item->shortcut(), i.shortcut);
        EXPECT_EQ(i.item->isEnabled(), i.enabled);
        EXPECT_EQ(i.item->isCheckable(), i.checkable);
        EXPECT_EQ(i.item->isChecked(), i.checked);
    }
    for (QAction* separator : {w.N1, w.N2, w.N3, w.N4})
        EXPECT_TRUE(separator->isSeparator());
    for (auto it = expectedOrder.begin(); it != expectedOrder.end(); ++it)
        EXPECT_EQ(it.key()->actions(), it.value()) << it.key()->objectName().toStdString();

    QStringList topLevel;
    for (QAction* menu : w.MainMenu1->actions())
        topLevel.append(menu->text());
    EXPECT_EQ(topLevel, QStringList({"File", "Edit", "Format", "View", "Help"}));
    EXPECT_EQ(Tag(w.mnuLanguage), 20500);
    EXPECT_EQ(Tag(w.mnuForrmat), 20300);
}

TEST(MainWindowStartUp, TheViewShowsArabicLettersInTheFontItAsksFor)
{
    TfrmMain w;
    for (const QFont& font : {w.txt->font(), w.font()}) {
        QTextLayout layout(QString::fromUtf16(u"صفحة الترميز"), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes()) {
                ++glyphs;
                EXPECT_NE(glyph, 0u) << "missing glyph in " << run.rawFont().familyName().toStdString();
            }
        }
        EXPECT_GE(glyphs, 11);
    }

    // Arabic in the view comes from the face chosen for it, not from a chance fallback.
    QTextLayout layout(QString::fromUtf16(u"abc التصديق"), w.txt->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    faces.sort();
    EXPECT_EQ(faces, QStringList({"Liberation Mono", "Noto Naskh Arabic UI"}));
}

TEST_F(MainWindowTest, CtrlOShowsTheOpenDialogAndOpensTheChosenFile)
{
    TempDir dir;
    testing::WriteBytes(dir / "a.txt", {'a', 'b'});
    int asked = 0;
    DialogResponder responder;
    responder.openFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(request.nameFilters,
                  QStringList({"Text Files (*.txt)", "DBF Files (*.dbf)", "All Files (*)"}));
        return Path(dir / "a.txt");
    };
    ScopedDialogResponder scope(responder);
    QTest::keyClick(w().txt, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w().FFileName, Path(dir / "a.txt"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zelmora - ") + Path(dir / "a.txt"));
}

TEST_F(MainWindowTest, ShortcutsOfDisabledItemsDoNothingOnAnEmptyView)
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (Qt::Key key : {Qt::Key_F, Qt::Key_A, Qt::Key_C})
        QTest::keyClick(w().txt, key, Qt::ControlModifier);
    QTest::keyClick(w().txt, Qt::Key_F3);
    EXPECT_FALSE(w().dlgFind->isVisible());
    EXPECT_EQ(w().txt->selLength(), 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(MainWindowTest, CopyFollowsTheSelectionOnlyAfterKeyAndMouseReleasesInTheView)
{
    const QString text = QString::fromUtf16(u"first line\r\nسطر ثان");
    w().txt->setText(text);
    EXPECT_TRUE(w().mnuSelectAll->isEnabled());
    EXPECT_TRUE(w().mnuFind->isEnabled());
    EXPECT_TRUE(w().mnuFindNext->isEnabled());
    EXPECT_FALSE(w().mnuCopy->isEnabled());

    // Select All from the menu selects everything but leaves Copy as it was.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w().mnuSelectAll->trigger();
    EXPECT_EQ(w().txt->selLength(), text.size());
    EXPECT_FALSE(w().mnuCopy->isEnabled());

    // The first Ctrl+C finds Copy disabled; releasing the keys in the view enables it.
    QTest::keyClick(w().txt, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(w().mnuCopy->isEnabled());
    QTest::keyClick(w().txt, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // A click that empties the selection disables Copy on release.
    QTest::mouseClick(w().txt->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(w().txt->selLength(), 0);
    EXPECT_FALSE(w().mnuCopy->isEnabled());

    // Ctrl+A in the view selects through the menu item and enables Copy on release.
    QTest::keyClick(w().txt, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w().txt->selLength(), text.size());
    EXPECT_TRUE(w().mnuCopy->isEnabled());

    w().txt->clear();
    EXPECT_FALSE(w().mnuSelectAll->isEnabled());
    EXPECT_FALSE(w().mnuFind->isEnabled());
    EXPECT_FALSE(w().mnuFindNext->isEnabled());
}

TEST_F(MainWindowTest, WordWrapTurnsGotoAndTheStatusBarOff)
{
    w().mnuStatusBar->trigger();
    EXPECT_TRUE(w().mnuStatusBar->isChecked());
    EXPECT_TRUE(w().StatusBar1->isVisible());

    w().mnuWordWrap->trigger();
    EXPECT_TRUE(w().FWordWrap);
    EXPECT_TRUE(w().txt->wordWrap());
    EXPECT_TRUE(w().StatusBar1->isHidden());
    EXPECT_FALSE(w().mnuStatusBar->isEnabled());
    EXPECT_FALSE(w().mnuGoto->isEnabled());

    w().mnuWordWrap->trigger();
    EXPECT_FALSE(w().FWordWrap);
    EXPECT_FALSE(w().txt->wordWrap());
    EXPECT_TRUE(w().mnuStatusBar->isEnabled());
    EXPECT_TRUE(w().mnuGoto->isEnabled());
}

TEST_F(MainWindowTest, TheStatusBarNeverWidensTheWindow)
{
    // The panels ask for the whole outer width, more than the client area has.
    for (int width : {731, 400}) {
        SCOPED_TRACE(width);
        w().resize(width, w().height());
        QApplication::processEvents();
        const QSize size = w().size();
        w().mnuStatusBar->trigger();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_EQ(w().size(), size);
        EXPECT_EQ(w().StatusPanel(0)->panelWidth(), w().frameGeometry().width() / 4 * 3);
        EXPECT_LE(w().StatusPanel(0)->width() + w().StatusPanel(1)->width(), w().StatusBar1->width());
        w().mnuStatusBar->trigger();
    }
}

TEST_F(MainWindowTest, TheMenuBarIsReachedFromTheKeyboard)
{
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Keys go to the open menu, else to the control with the focus.
    const auto key = [](Qt::Key k) {
        QWidget* target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), k);
    };
    const auto leave = [&] {
        for (int i = 0; i < 3 && (openMenu() || QApplication::focusWidget() == w().MainMenu1); ++i)
            key(Qt::Key_Escape);
    };

    // A lone Alt, pressed and released, selects the bar (the style may open
    // the first menu or only mark it); the arrows walk on.
    QTest::keyPress(w().txt, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w().txt, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(w().MainMenu1->activeAction(), w().mnuFile->menuAction());
    key(Qt::Key_Right);
    EXPECT_EQ(w().MainMenu1->activeAction(), w().mnuEdit->menuAction());
    leave();
    w().txt->setFocus();
    EXPECT_EQ(w().MainMenu1->activeAction(), nullptr);

    // An Alt that was part of a combination does nothing.
    QTest::keyPress(w().txt, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(w().txt, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(w().txt, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(w().MainMenu1->activeAction(), nullptr);
    EXPECT_EQ(openMenu(), nullptr);

    // Keyboard only: F10, down to Save As..., Enter.
    int asked = 0;
    DialogResponder responder;
    responder.saveFile = [&](const FileDialogRequest&) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    };
    ScopedDialogResponder scope(responder);
    QTest::keyClick(w().txt, Qt::Key_F10);
    ASSERT_EQ(openMenu(), w().mnuFile);
    QTest::keyClick(openMenu(), Qt::Key_Down);
    QTest::keyClick(openMenu(), Qt::Key_Down);
    EXPECT_EQ(w().mnuFile->activeAction(), w().mnuSaveAs);
    QTest::keyClick(openMenu(), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    leave();
}

TEST_F(MainWindowTest, ExitClosesTheWindowLikeTheCloseBox)
{
    int closeEvents = 0;
    struct CloseCounter : QObject {
        int* count;
        explicit CloseCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Close)
                ++*count;
            return false;
        }
    } counter(&closeEvents);
    w().installEventFilter(&counter);
    w().mnuExit->trigger();
    EXPECT_EQ(closeEvents, 1);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(MainWindowTest, TheCodePageStripKeepsItsDistanceToTheRightEdge)
{
    const auto rightDistance = [&](const QWidget* control) {
        return w().Panel1->width() - (control->x() + control->width());
    };
    const int labelDistance = rightDistance(w().Label1);
    const int listDistance = rightDistance(w().cmpCodePage);
    EXPECT_EQ(listDistance, 731 - 690);
    EXPECT_EQ(w().Label1->x() + w().Label1->width(), 568);
    for (int width : {1000, 600, 731}) {
        w().resize(width, w().height());
        EXPECT_EQ(w().Panel1->width(), width);
        EXPECT_EQ(rightDistance(w().Label1), labelDistance) << width;
        EXPECT_EQ(rightDistance(w().cmpCodePage), listDistance) << width;
        EXPECT_EQ(w().cmpCodePage->size(), QSize(120, 21));
    }
}

TEST_F(MainWindowTest, DroppingFilesOpensTheFirst)
{
    TempDir dir;
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        testing::WriteBytes(dir / name, {'x'});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path(dir / "one.txt")), QUrl::fromLocalFile(Path(dir / "two.txt")),
                  QUrl::fromLocalFile(Path(dir / "three.txt"))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w(), &drop);
    EXPECT_TRUE(w().FFileName.isEmpty()) << "opened once the drop event has returned";
    QApplication::processEvents();
    EXPECT_EQ(w().FFileName, Path(dir / "one.txt"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Zelmora - ") + Path(dir / "one.txt"));
}

} // namespace
} // namespace zelmora
