// Small platform pieces: design scaling, the beep seam, letter keys on both
// keyboard layouts, and dragging a window without a title bar.

#include "Beep.h"
#include "DesignScale.h"
#include "LetterKey.h"
#include "WindowDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace zelmora {
namespace {

TEST(DesignScale, MulDivRoundsToNearest)
{
    EXPECT_EQ(MulDiv(430, 96, 120), 344);
    EXPECT_EQ(MulDiv(197, 96, 120), 158); // 157.6
    EXPECT_EQ(MulDiv(5, 1, 2), 3);        // halves away from zero
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(7, 120, 120), 7);
    EXPECT_EQ(MulDiv(7, 1, 0), 0);
    EXPECT_EQ(MulDiv(2000000000, 96, 120), 1600000000); // no overflow on the way
}

// Design lengths and fonts follow the desktop's font where it is larger than
// the design's 8 points, and only then; a font given in pixels counts at the
// screen's resolution.
TEST(DesignScale, GrowsWithALargerDesktopFontOnly)
{
    const int ppi = ScreenPixelsPerInch();
    const struct {
        qreal points;
        int pixelSize; // instead of points when set
        double ratio;
    } cases[] = {
        {6, 0, 1.0},
        {8, 0, 1.0},
        {22, 0, 2.75},
        {12, 0, 1.5},
        {0, 32, 32 * 72.0 / ppi / 8}, // 24 points at 96 pixels per inch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points << " pt, " << c.pixelSize << " px");
        const QFont saved = QApplication::font();
        QFont font = saved;
        if (c.pixelSize)
            font.setPixelSize(c.pixelSize);
        else
            font.setPointSizeF(c.points);
        QApplication::setFont(font);
        EXPECT_NEAR(DesktopFontRatio(), c.ratio, 0.02);
        EXPECT_NEAR(ScaleFontFromDesign(8), 8 * c.ratio, 0.2);
        EXPECT_NEAR(ScaleFromDesign(400, PlainPixelsPerInch), 400.0 * ppi / 96 * c.ratio, 8);
        EXPECT_NEAR(ScaleFromDesign(400), 400.0 * ppi / 120 * c.ratio, 8);
        const QRect rect = ScaleFromDesign(QRect(40, 80, 120, 200), PlainPixelsPerInch);
        EXPECT_EQ(rect.topLeft(), QPoint(ScaleFromDesign(40, PlainPixelsPerInch), ScaleFromDesign(80, PlainPixelsPerInch)));
        EXPECT_EQ(rect.size(), ScaleFromDesign(QSize(120, 200), PlainPixelsPerInch));
        QApplication::setFont(saved);
    }
}

TEST(Beep, HandlerReplacesTheBeepWhileItLivesAndNests)
{
    int outer = 0, inner = 0;
    {
        const ScopedBeepHandler a([&] { ++outer; });
        Beep();
        {
            const ScopedBeepHandler b([&] { ++inner; });
            Beep();
        }
        Beep();
    }
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 1);
}

TEST(LetterKey, LatinAndArabicLayoutKeysGiveTheKeyLetter)
{
    EXPECT_EQ(LetterKey(Qt::Key_K), 'K');
    EXPECT_EQ(LetterKey(Qt::Key_A), 'A');
    EXPECT_EQ(LetterKey(0x0646), 'K'); // noon
    EXPECT_EQ(LetterKey(0x0633), 'S'); // seen
    EXPECT_EQ(LetterKey(0x0639), 'U'); // ain
    EXPECT_EQ(LetterKey(0x062E), 'O'); // khah
    EXPECT_EQ(LetterKey(0x0644), 'G'); // lam
    EXPECT_EQ(LetterKey(0x062A), 'J'); // teh
    EXPECT_EQ(LetterKey(Qt::Key_1), 0);
    EXPECT_EQ(LetterKey(Qt::Key_Escape), 0);

    const QKeyEvent byText(QEvent::KeyPress, 0, Qt::AltModifier, QStringLiteral("ن"));
    EXPECT_EQ(LetterKey(byText), 'K');
}

TEST(WindowDrag, WindowFollowsTheMouseUntilRelease)
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(200, 100);
    window.move(50, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QPoint press(20, 20);
    const QPoint global = window.mapToGlobal(press);
    StartWindowDrag(&window, global);
    auto moveTo = [&](QPoint to, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, QPointF(window.mapFromGlobal(to)), QPointF(to),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
    };
    moveTo(global + QPoint(10, 5), Qt::LeftButton);
    moveTo(global + QPoint(25, -8), Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(75, 52));

    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, press);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the follower leaves
    moveTo(global + QPoint(100, 100), Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(75, 52));
}

} // namespace
} // namespace zelmora
