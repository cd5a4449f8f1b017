// The About box: its texts by Tag, where it places itself, what drags it and
// how it closes.

#include "fAbout.h"

#include "OzzControls.h"

#include "DesignScale.h"
#include "DesktopFont.h"
#include "DrawText.h"
#include "OnScreen.h"
#include "Screen.h"
#include "ScreenFit.h"
#include "uLocal_Zelmora.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(AboutBox, DesignedTextsAndTheTextsOfItsTags)
{
    QWidget mainForm;
    TfrmAbout box(&mainForm);
    EXPECT_EQ(box.size(), QSize(322, 228));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(48, 48));
    EXPECT_EQ(box.XLabel1->ShadowColor(), clSilver);
    EXPECT_EQ(box.lblVersion->ShadowColor(), clNone);
    EXPECT_TRUE(box.OzzLabel1->wordWrap());
    EXPECT_EQ(box.Button1->text(), QStringLiteral("OK"));

    LoadEnglishStrings();
    const QString designed[] = {box.XLabel1->text(), box.lblVersion->text(), box.XLabel4->text(),
                                box.OzzLabel1->text()};
    TranslateForm(&box);
    EXPECT_EQ(box.XLabel1->text(), designed[0]);
    EXPECT_EQ(box.lblVersion->text(), designed[1]);
    EXPECT_EQ(box.XLabel4->text(), designed[2]);
    EXPECT_EQ(box.OzzLabel1->text(), designed[3]);
    EXPECT_EQ(box.Button1->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(box.windowTitle(), QString()); // Tag 0

    LoadArabicStrings();
    TranslateForm(&box);
    EXPECT_TRUE(box.lblVersion->text().startsWith(QStringLiteral("إصدارة ")));
    EXPECT_EQ(box.Button1->text(), QStringLiteral("موافق&"));
    LoadEnglishStrings();
}

// The version the box shows is the one zelmora-convert reports.
TEST(AboutBox, ShowsTheVersionOfTheCommandLineTool)
{
    QProcess cli;
    cli.start(QStringLiteral(ZELMORA_CLI_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString reported = QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(reported.startsWith(QStringLiteral("zelmora-convert "))) << reported.toStdString();
    const QString version = reported.mid(QStringLiteral("zelmora-convert ").size());
    ASSERT_FALSE(version.isEmpty());

    TfrmAbout box;
    EXPECT_EQ(box.lblVersion->text(), QStringLiteral("Version ") + version);
    LoadArabicStrings();
    TranslateForm(&box);
    EXPECT_EQ(box.lblVersion->text(), QStringLiteral("إصدارة ") + version);
    LoadEnglishStrings();
}

TEST(AboutBox, PlacesItselfOverTheMainWindowAndKeepsOnTheScreen)
{
    const QRect screen = ScreenRect();
    ASSERT_GT(screen.width(), 600);
    ASSERT_GT(screen.height(), 450);
    const int sw = screen.width();
    const int sh = screen.height();
    const struct {
        QRect mainForm;
        QPoint expected;
    } cases[] = {
        // Centred over it.
        {QRect(100, 100, 600, 400), QPoint(100 + (600 - 322) / 2, 100 + (400 - 228) / 2)},
        // Smaller than the box at the top left: 20 from the edges.
        {QRect(0, 0, 200, 100), QPoint(20, 20)},
        // Near the bottom right: 20 from the right edge, 60 from the bottom.
        {QRect(sw - 100, sh - 80, 300, 200), QPoint(sw - 322 - 20, sh - 228 - 60)},
        // Off the left and top edge but not below 0 after centring: it stays.
        {QRect(-30, -20, 400, 300), QPoint(-30 + (400 - 322) / 2, -20 + (300 - 228) / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mainForm.x() << "," << c.mainForm.y());
        QWidget mainForm;
        mainForm.setGeometry(c.mainForm);
        TfrmAbout box(&mainForm);
        box.show();
        EXPECT_EQ(box.pos(), c.expected);
        box.hide();
    }
}

TEST(AboutBox, DraggedByItsSurfacePictureAndTheFirstThreeLines)
{
    QWidget mainForm;
    mainForm.setGeometry(100, 100, 600, 400);
    TfrmAbout box(&mainForm);
    const struct {
        QWidget* control;
        QPoint at;
        bool drags;
    } cases[] = {
        {box.Panel1, QPoint(300, 20), true},
        {box.Image1, QPoint(24, 24), true},
        {box.XLabel1, QPoint(5, 5), true},
        {box.lblVersion, QPoint(5, 5), true},
        {box.XLabel4, QPoint(5, 5), true},
        {box.OzzLabel1, QPoint(5, 5), false},
        {box.Button1, QPoint(5, 5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QPoint start = box.pos();
        const QPoint by(30, 20);
        const QPoint global = c.control->mapToGlobal(c.at);
        QTest::mousePress(c.control, Qt::LeftButton, Qt::NoModifier, c.at);
        QMouseEvent move(QEvent::MouseMove, QPointF(c.at + by), QPointF(global + by), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c.control, &move);
        QTest::mouseRelease(c.control, Qt::LeftButton, Qt::NoModifier, c.at + by);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(box.pos() - start, c.drags ? by : QPoint(0, 0));
        box.hide();
    }
}

TEST(AboutBox, TheButtonEndsTheModalShowing)
{
    QWidget mainForm;
    TfrmAbout box(&mainForm);
    bool shownModal = false;
    QTimer::singleShot(0, &box, [&] {
        shownModal = box.isVisible() && box.isModal();
        box.Button1->click();
    });
    QTimer watchdog; // a fault must not hang the suite
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &box, [&] { box.done(-1); });
    watchdog.start(10000);
    const int result = box.exec();
    EXPECT_TRUE(shownModal);
    EXPECT_NE(result, -1);
    EXPECT_FALSE(box.isVisible());
}

// The logo is drawn at the screen's device pixel ratio from the shipped
// 128-pixel icon (the suite runs again on screens scaled by 1.5 and 2).
TEST(AboutBox, PictureAtTheScreensPixelRatio)
{
    const qreal ratio = ScreenPixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    TfrmAbout box;
    const QPixmap picture = box.Image1->pixmap();
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), ratio);
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(48, 48));
    EXPECT_EQ(picture.size(), QSize(48, 48) * ratio);
    EXPECT_FALSE(QPixmap(QStringLiteral(":/zelmora/icons/zelmora-128.png")).isNull());
}

// With a 16-point desktop font (twice the design's 8) the box, its parts,
// its fonts and its picture grow by that ratio, and its texts still fit.
// (The grown design fits the test screen; see below for one it does not.)
TEST(AboutBox, GrowsWithALargeDesktopFont)
{
    const testing::ScopedDesktopFont desktop(16);
    TfrmAbout box;
    const double ratio = 2.0 * ScreenPixelsPerInch() / 96.0;
    ASSERT_TRUE(QRect(QPoint(), WorkAreaFor(&box).size()).contains(QRect(0, 0, 322 * ratio, 228 * ratio)));
    EXPECT_NEAR(box.width(), 322 * ratio, 1);
    EXPECT_NEAR(box.height(), 228 * ratio, 1);
    EXPECT_NEAR(box.lblVersion->font().pixelSize(), 11 * ratio, 1);
    EXPECT_NEAR(box.XLabel1->font().pixelSize(), 13 * ratio, 1);
    EXPECT_NEAR(box.Image1->width(), 48 * ratio, 1);
    EXPECT_EQ(box.Image1->pixmap().deviceIndependentSize().toSize(), box.Image1->size());

    QRect description = box.OzzLabel1->rect();
    MeasureText(box.OzzLabel1->font(), box.OzzLabel1->text(), description, DT_WORDBREAK);
    EXPECT_LE(description.height(), box.OzzLabel1->height());
    for (const QWidget* line : {static_cast<QWidget*>(box.XLabel1), static_cast<QWidget*>(box.lblVersion),
                                static_cast<QWidget*>(box.XLabel4)}) {
        const auto* label = static_cast<const TOzzLabel*>(line);
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
            << label->objectName().toStdString();
        EXPECT_LE(QFontMetrics(label->font()).height(), label->height()) << label->objectName().toStdString();
    }
    EXPECT_LE(QFontMetrics(box.Button1->font()).horizontalAdvance(box.Button1->text()), box.Button1->width());
    EXPECT_TRUE(box.Panel1->geometry().contains(box.Button1->geometry()));
}

// With a 22-point desktop font on a screen without room for the grown design
// (the suite runs this again on a 1366x768 screen scaled by 2), the box
// takes the room there is, in English and mirrored in Arabic: the picture at
// the start, the lines beside it broken to the width left (scrolled when
// still too tall) and the OK button whole in the bottom row's end corner.
TEST(AboutBox, FitsTheScreenWithALargeFont)
{
    const testing::ScopedDesktopFont desktop(22);
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QWidget mainForm;
        const QRect area = WorkAreaFor(&mainForm);
        mainForm.setGeometry(area.adjusted(20, 20, -20, -20));
        TfrmAbout box(&mainForm);
        const bool fitsDesign = area.width() >= box.width() && area.height() >= box.height()
                                && !box.findChild<QScrollArea*>();
        if (arabic) {
            LoadArabicStrings();
            LocalizeForm(&box);
        }
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        testing::ExpectWholeOnScreen(box);
        if (!fitsDesign) {
            const auto* lines = box.findChild<QScrollArea*>();
            ASSERT_NE(lines, nullptr);
            const QRect picture = box.Image1->geometry();
            const QRect button = box.Button1->geometry();
            EXPECT_EQ(picture.center().x() > box.width() / 2, arabic);
            EXPECT_EQ(button.center().x() > box.width() / 2, !arabic);
            EXPECT_FALSE(lines->geometry().intersects(picture));
            EXPECT_FALSE(lines->geometry().intersects(button));
            // The description breaks within the column, and the column holds
            // every line whole (scrolling it as far as it goes shows the last).
            const QRect description = box.OzzLabel1->geometry();
            EXPECT_LE(description.width(), lines->viewport()->width());
            QRect needed(0, 0, description.width(), 10000);
            MeasureText(box.OzzLabel1->font(), box.OzzLabel1->text(), needed, DT_WORDBREAK);
            EXPECT_LE(needed.height(), description.height());
            EXPECT_GE(lines->verticalScrollBar()->maximum() + lines->viewport()->height(),
                      lines->widget()->height());
        }
        box.hide();
        LoadEnglishStrings();
    }
}

TEST(AboutBox, TheGlobalPointerGoesWithTheBox)
{
    auto* box = new TfrmAbout;
    frmAbout = box;
    delete box;
    EXPECT_EQ(frmAbout, nullptr);
}

} // namespace
} // namespace zelmora
