// The five message box calls: captions and flags they give the window, where
// they place it, the settings they consume, the beep and the failure result.

#include "MsgTestSupport.h"
#include "uMsgBox.h"

#include "Beep.h"
#include "DesignScale.h"
#include "Screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <functional>

namespace zelmora {
namespace {

using testing::PressKey;
using testing::RunWith;

// What the shown window was given and where it stood.
struct Seen {
    QString caption;
    // The raw flag word the call handed to the window, compared as a number below.
    std::uint32_t flags = 0;
    QString text;
    QRect geometry;
    // Sampled in the middle column, three pixels above the bottom edge, so it reads the window's
    // fill below its content.
    QColor background;
};

// MsgBoxLeft, MsgBoxTop and MsgBoxColor are globals that calls read and reset. Each test therefore
// starts and ends with the positions at zero and the colour empty. The display name set here is
// the caption the information calls are expected to show.
class MsgBoxCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxLeft = 0;
        MsgBoxTop = 0;
        MsgBoxColor = QColor();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Zelmora Test"));
    }
    void TearDown() override
    {
        MsgBoxLeft = 0;
        MsgBoxTop = 0;
        MsgBoxColor = QColor();
    }

    // Shows the window through RunWith, records what it was given and its geometry, then presses
    // Return to close it. When result is given, it receives the call's return value.
    template <class Show>
    Seen Look(Show show, int* result = nullptr)
    {
        Seen seen;
        const auto run = RunWith(
            [&](TfrmMsg& form) {
                seen = {form.CaptionText, form.Flags, form.MessageText, form.geometry(),
                        form.grab().toImage().pixelColor(form.width() / 2, form.height() - 3)};
                PressKey(form, Qt::Key_Return);
            },
            show);
        // Each call here must actually open its window, or seen stays default and the checks that
        // follow would compare nothing.
        EXPECT_TRUE(run.shown);
        if (result)
            *result = run.result;
        return seen;
    }
};

TEST_F(MsgBoxCalls, EachCallGivesItsCaptionAndFlagsAndReturnsTheChoice)
{
    struct Case {
        int (*call)(const QString&);
        QString caption;
        std::uint32_t flags;
    };
    // Each right-to-left call gives its plain counterpart's word plus 0x180000, so 0x40 becomes
    // 0x180040. Both information calls take the display name as caption. The warnings take a fixed
    // word, Arabic for MsgWarningRtl.
    const Case cases[] = {
        {MsgInfo, QStringLiteral("Zelmora Test"), 0x40},
        {MsgInfoRtl, QStringLiteral("Zelmora Test"), 0x180040},
        {MsgWarning, QStringLiteral("Warning"), 0x30},
        {MsgWarningRtl, QStringLiteral("تنبيه"), 0x180030},
    };
    // The warnings beep, and an empty handler keeps the run quiet.
    const ScopedBeepHandler quiet([] {});
    for (const Case& c : cases) {
        int result = -1;
        // The bar is kept in MessageText; the window splits it itself.
        const Seen seen = Look([&] { return c.call(QStringLiteral("Message|detail")); }, &result);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.flags, c.flags);
        EXPECT_EQ(seen.text, QStringLiteral("Message|detail"));
        EXPECT_EQ(result, IDOK);
        // After every call the shared frmMsg pointer must be cleared again.
        EXPECT_EQ(frmMsg, nullptr);
    }
}

TEST_F(MsgBoxCalls, WarningBeepsBeforeItsWindowExistsAndInformationNever)
{
    int beeps = 0;
    bool windowExistedAtBeep = false;
    // Once a beep has seen frmMsg set, the flag stays true for the rest of the test.
    const ScopedBeepHandler listen([&] {
        ++beeps;
        windowExistedAtBeep = windowExistedAtBeep || frmMsg != nullptr;
    });
    Look([] { return MsgWarning(QStringLiteral("w")); });
    Look([] { return MsgWarningRtl(QStringLiteral("w")); });
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(windowExistedAtBeep);

    Look([] { return MsgInfo(QStringLiteral("i")); });
    Look([] { return MsgInfoRtl(QStringLiteral("i")); });
    // MsgBox with the warning icon flag does not beep, so the count stays at the two warning
    // calls.
    Look([] { return MsgBox(nullptr, QStringLiteral("b"), QStringLiteral("c"), MB_ICONWARNING); });
    EXPECT_EQ(beeps, 2);
}

TEST_F(MsgBoxCalls, MsgBoxCentresTheLaidOutWindowAndConsumesThePosition)
{
    const QRect work = ScreenWorkArea();
    // Six lines plus a long tail make the window taller than its design height of 197 scaled
    // units. The test therefore checks that the laid-out size is centred, not the design size.
    const QString tall = QStringLiteral("1\n2\n3\n4\n5\n6|") + QString(40, u'x');
    const Seen seen = Look([&] { return MsgBox(nullptr, tall, QStringLiteral("c"), 0); });
    ASSERT_GT(seen.geometry.height(), ScaleFromDesign(197));
    // Centring works out as left = work.left + (work.width - width) / 2. For example, a work area
    // from 0 to 1920 and a box 500 wide give 710. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(seen.geometry.left(), work.left() + (work.width() - seen.geometry.width()) / 2, 1);
    EXPECT_NEAR(seen.geometry.top(), work.top() + (work.height() - seen.geometry.height()) / 2, 1);
    // Even a centred MsgBox consumes the position, leaving both globals at -1.
    EXPECT_EQ(MsgBoxLeft, -1);
    EXPECT_EQ(MsgBoxTop, -1);
}

TEST_F(MsgBoxCalls, ExplicitPositionHoldsForOneBoxAndStaysOnTheScreen)
{
    const QRect screen = ScreenRect();
    // A one-word message keeps the design size, so the clamped positions below are worked out from
    // it and from the full screen, not the work area.
    const QSize design = ScaleFromDesign(QSize(430, 197));
    struct Case {
        int left, top;
        QPoint expected;
    };
    // A negative top is lifted to 5, and oversized values are pulled back to leave 5 pixels. For
    // example, at scale 1 on a 1920-wide screen, a 430-wide box given left 100000 ends at 1485.
    // Tops of 0 and 60 are kept as given.
    const Case cases[] = {
        {100, 0, {100, 0}},
        {100, -40, {100, 5}},
        {100, 60, {100, 60}},
        {100000, 20, {screen.width() - design.width() - 5, 20}},
        {30, 100000, {30, screen.height() - design.height() - 5}},
    };
    for (const Case& c : cases) {
        MsgBoxLeft = c.left;
        MsgBoxTop = c.top;
        const Seen seen = Look([] { return MsgBox(nullptr, QStringLiteral("m"), QStringLiteral("c"), 0); });
        EXPECT_EQ(seen.geometry.topLeft(), c.expected) << c.left << "," << c.top;
        // Every box consumes the position it used.
        EXPECT_EQ(MsgBoxLeft, -1);
        EXPECT_EQ(MsgBoxTop, -1);
    }

    // Consumed: the next box is centred again.
    const QRect work = ScreenWorkArea();
    // With both globals at -1, the next box is centred on the work area again.
    const Seen next = Look([] { return MsgBox(nullptr, QStringLiteral("m"), QStringLiteral("c"), 0); });
    EXPECT_NEAR(next.geometry.left(), work.left() + (work.width() - next.geometry.width()) / 2, 1);
}

// Every call but an explicit position centres the box as laid out (wide or
// tall) on the program's main window, wherever that stands, and keeps it on
// the screen; with no main window, on the screen.
TEST_F(MsgBoxCalls, BoxesAreCentredOnTheMainWindowAsLaidOut)
{
    const QRect work = ScreenWorkArea();
    // Wider than the main window below, and than the design width.
    const QString wide = QStringLiteral("a\nb\nc|") + QString(45, u'm');
    // Centres are compared as fractions within one pixel each way, because odd sizes halve to .5.
    const auto centreOf = [](const QRect& r) { return QPointF(r.left() + r.width() / 2.0, r.top() + r.height() / 2.0); };
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1; };
    const std::function<int()> calls[] = {
        [&] { return MsgInfo(wide); },
        [&] { return MsgInfoRtl(QStringLiteral("i")); },
        [&] { return MsgWarning(wide); },
    };
    for (const auto& call : calls) {
        const Seen seen = Look(call);
        // With no main window shown, each box centres on the work area.
        EXPECT_TRUE(near(centreOf(seen.geometry), centreOf(work))) << "no main window: the screen";
    }
    // The information calls neither read nor reset an explicit position.
    MsgBoxLeft = 100;
    MsgBoxTop = 100;
    // Left and top of 100 would place the box away from the centre, so ending at the centre shows
    // they were ignored.
    const Seen info = Look([&] { return MsgInfo(wide); });
    EXPECT_TRUE(near(centreOf(info.geometry), centreOf(work)));
    EXPECT_EQ(MsgBoxLeft, 100);
    EXPECT_EQ(MsgBoxTop, 100);
    MsgBoxLeft = 0;
    MsgBoxTop = 0;

    // Off the screen's centre, with room for the boxes around it.
    QWidget mainWindow;
    // The window is 400 by 260, placed 150 left of and 60 above the work area's centre. Its own
    // centre is then 50 right of and 70 below the screen's, with room for the boxes around it.
    mainWindow.setGeometry(work.left() + work.width() / 2 - 150, work.top() + work.height() / 2 - 60, 400, 260);
    mainWindow.show();
    // The boxes centre on a shown window, so the test waits for it to be exposed before any call.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    for (const auto& call : calls) {
        const Seen seen = Look(call);
        // frameGeometry is the reference, so the centre includes the window frame.
        EXPECT_TRUE(near(centreOf(seen.geometry), centreOf(mainWindow.frameGeometry())))
            << seen.geometry.x() << "," << seen.geometry.y() << " " << seen.geometry.width() << "x" << seen.geometry.height();
        // Centring on the main window must still keep the whole box inside the work area.
        EXPECT_TRUE(work.contains(seen.geometry));
    }
    // MsgBox also centres on the main window, even when the box comes out wider than it.
    const Seen wideBox = Look([&] { return MsgBox(nullptr, wide, QStringLiteral("c"), 0); });
    EXPECT_GT(wideBox.geometry.width(), mainWindow.width());
    EXPECT_TRUE(near(centreOf(wideBox.geometry), centreOf(mainWindow.frameGeometry())));
}

TEST_F(MsgBoxCalls, MsgBoxColorPaintsTheWindow)
{
    // With MsgBoxColor empty, as SetUp leaves it, the fill is white.
    EXPECT_EQ(Look([] { return MsgInfo(QStringLiteral("i")); }).background, QColor(Qt::white));
    MsgBoxColor = QColor(255, 240, 200);
    EXPECT_EQ(Look([] { return MsgInfo(QStringLiteral("i")); }).background, QColor(255, 240, 200));
    // MsgBox with an empty caption uses the same colour as the information call.
    EXPECT_EQ(Look([] { return MsgBox(nullptr, QStringLiteral("b"), QString(), 0); }).background,
              QColor(255, 240, 200));
}

TEST_F(MsgBoxCalls, ClosedWithoutAChoiceReturnsZeroOrNineAfterHelp)
{
    // The act does nothing, so the window closes without a choice and the call returns 0.
    EXPECT_EQ(RunWith([](TfrmMsg&) {}, [] { return MsgInfo(QStringLiteral("i")); }).result, 0);
    // Clicking the help picture under MB_HELP and then closing without a choice gives IDHELP
    // instead of 0.
    EXPECT_EQ(RunWith([](TfrmMsg& form) { testing::Click(form.imgHelp); },
                      [] { return MsgBox(nullptr, QStringLiteral("h"), QString(), MB_HELP); })
                  .result,
              IDHELP);
}

TEST_F(MsgBoxCalls, AMessageShownInsideAnotherGivesTheCurrentWindowBack)
{
    TfrmMsg* outer = nullptr;
    TfrmMsg* currentAfterInner = nullptr;
    int shown = 0;
    // The hook runs for every shown window. On the first, it opens a nested message and reads
    // frmMsg once that returns. Each window is closed so both calls can return.
    const testing::ScopedShowHook hook([&](TfrmMsg& form) {
        if (shown++ == 0) {
            outer = &form;
            MsgInfo(QStringLiteral("inner"));
            // The inner call must leave frmMsg pointing at the outer window, not cleared.
            currentAfterInner = frmMsg;
        }
        form.close();
    });
    MsgInfo(QStringLiteral("outer"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(currentAfterInner, outer);
    // Once the outer call returns, nothing is current.
    EXPECT_EQ(frmMsg, nullptr);
}

TEST_F(MsgBoxCalls, AMessageShownInsideAnotherLeavesTheOuterTextAsItWas)
{
    QImage before, after;
    QString headingAfter, detailAfter;
    int shown = 0;
    // The message area, between the title band and the buttons.
    const auto message = [](TfrmMsg& form) {
        // Grabs a strip from y 30 down to 5 pixels above the first button. For a button row at y
        // 150, that is 115 pixels high.
        return form.grab(QRect(0, 30, form.width(), form.ButtonRow().front()->y() - 35)).toImage();
    };
    const testing::ScopedShowHook hook([&](TfrmMsg& form) {
        if (shown++ == 0) {
            before = message(form);
            MsgWarning(QStringLiteral("Inner heading|inner detail"));
            // MsgHeading and MsgDetail are shared. After the inner call they must again hold the
            // outer message's parts, split at the bar.
            headingAfter = MsgHeading;
            detailAfter = MsgDetail;
            after = message(form);
        }
        form.close();
    });
    MsgInfo(QStringLiteral("Outer|outer detail"));
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(headingAfter, QStringLiteral("Outer"));
    EXPECT_EQ(detailAfter, QStringLiteral("outer detail"));
    // A pixel-for-pixel match shows the outer window repaints its own text after the inner one
    // closes.
    EXPECT_TRUE(after == before) << "the outer window draws its own text again";
}

TEST_F(MsgBoxCalls, AFailureReturnsZeroAndLeavesThePositionAlone)
{
    // Putting text that is not a number into lblResult before closing makes each call return 0.
    auto spoil = [](TfrmMsg& form) {
        form.lblResult->setText(QStringLiteral("not a number"));
        form.close();
    };
    MsgBoxLeft = 100;
    MsgBoxTop = 50;
    EXPECT_EQ(RunWith(spoil, [] { return MsgBox(nullptr, QStringLiteral("m"), QString(), 0); }).result, 0);
    // A failed MsgBox leaves the explicit position unconsumed, unlike a completed one, yet still
    // clears frmMsg.
    EXPECT_EQ(MsgBoxLeft, 100);
    EXPECT_EQ(MsgBoxTop, 50);
    EXPECT_EQ(frmMsg, nullptr);

    // The warning would beep, so it is silenced for the remaining calls.
    const ScopedBeepHandler quiet([] {});
    EXPECT_EQ(RunWith(spoil, [] { return MsgWarning(QStringLiteral("w")); }).result, 0);
    EXPECT_EQ(RunWith(spoil, [] { return MsgInfo(QStringLiteral("i")); }).result, 0);
}

} // namespace
} // namespace zelmora
