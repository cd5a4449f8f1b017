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

namespace zelmora {
namespace {

using testing::PressKey;
using testing::RunWith;

// What the shown window was given and where it stood.
struct Seen {
    QString caption;
    std::uint32_t flags = 0;
    QString text;
    QRect geometry;
    QColor background;
};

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
    const Case cases[] = {
        {MsgInfo, QStringLiteral("Zelmora Test"), 0x40},
        {MsgInfoRtl, QStringLiteral("Zelmora Test"), 0x180040},
        {MsgWarning, QStringLiteral("Warning"), 0x30},
        {MsgWarningRtl, QStringLiteral("تنبيه"), 0x180030},
    };
    const ScopedBeepHandler quiet([] {});
    for (const Case& c : cases) {
        int result = -1;
        const Seen seen = Look([&] { return c.call(QStringLiteral("Message|detail")); }, &result);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.flags, c.flags);
        EXPECT_EQ(seen.text, QStringLiteral("Message|detail"));
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(frmMsg, nullptr);
    }
}

TEST_F(MsgBoxCalls, WarningBeepsBeforeItsWindowExistsAndInformationNever)
{
    int beeps = 0;
    bool windowExistedAtBeep = false;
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
    Look([] { return MsgBox(nullptr, QStringLiteral("b"), QStringLiteral("c"), MB_ICONWARNING); });
    EXPECT_EQ(beeps, 2);
}

TEST_F(MsgBoxCalls, MsgBoxCentresTheLaidOutWindowAndConsumesThePosition)
{
    const QRect work = ScreenWorkArea();
    const QString tall = QStringLiteral("1\n2\n3\n4\n5\n6|") + QString(120, u'x');
    const Seen seen = Look([&] { return MsgBox(nullptr, tall, QStringLiteral("c"), 0); });
    ASSERT_GT(seen.geometry.height(), ScaleFromDesign(197));
    EXPECT_EQ(seen.geometry.left(), work.left() + (work.width() - seen.geometry.width()) / 2);
    EXPECT_EQ(seen.geometry.top(), work.top() + (work.height() - seen.geometry.height()) / 2);
    EXPECT_EQ(MsgBoxLeft, -1);
    EXPECT_EQ(MsgBoxTop, -1);
}

TEST_F(MsgBoxCalls, ExplicitPositionHoldsForOneBoxAndStaysOnTheScreen)
{
    const QRect screen = ScreenRect();
    const QSize design = ScaleFromDesign(QSize(430, 197));
    struct Case {
        int left, top;
        QPoint expected;
    };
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
        EXPECT_EQ(MsgBoxLeft, -1);
        EXPECT_EQ(MsgBoxTop, -1);
    }

    // Consumed: the next box is centred again.
    const QRect work = ScreenWorkArea();
    const Seen next = Look([] { return MsgBox(nullptr, QStringLiteral("m"), QStringLiteral("c"), 0); });
    EXPECT_EQ(next.geometry.left(), work.left() + (work.width() - next.geometry.width()) / 2);
}

TEST_F(MsgBoxCalls, InformationGrowsRightAndDownFromTheDesignSizeCentre)
{
    const QRect screen = ScreenRect();
    const QSize design = ScaleFromDesign(QSize(430, 197));
    const QPoint corner((screen.width() - design.width()) / 2, (screen.height() - design.height()) / 2);
    MsgBoxLeft = 100;
    MsgBoxTop = 100;
    const QString large = QStringLiteral("a\nb\nc\nd\ne\nf\ng|") + QString(100, u'm');
    for (auto call : {MsgInfo, MsgInfoRtl}) {
        const Seen seen = Look([&] { return call(large); });
        EXPECT_EQ(seen.geometry.topLeft(), corner);
        EXPECT_GT(seen.geometry.width(), design.width());
        EXPECT_GT(seen.geometry.height(), design.height());
    }
    // The information calls neither read nor reset the explicit position.
    EXPECT_EQ(MsgBoxLeft, 100);
    EXPECT_EQ(MsgBoxTop, 100);
}

TEST_F(MsgBoxCalls, MsgBoxColorPaintsTheWindow)
{
    EXPECT_EQ(Look([] { return MsgInfo(QStringLiteral("i")); }).background, QColor(Qt::white));
    MsgBoxColor = QColor(255, 240, 200);
    EXPECT_EQ(Look([] { return MsgInfo(QStringLiteral("i")); }).background, QColor(255, 240, 200));
    EXPECT_EQ(Look([] { return MsgBox(nullptr, QStringLiteral("b"), QString(), 0); }).background,
              QColor(255, 240, 200));
}

TEST_F(MsgBoxCalls, ClosedWithoutAChoiceReturnsZeroOrNineAfterHelp)
{
    EXPECT_EQ(RunWith([](TfrmMsg&) {}, [] { return MsgInfo(QStringLiteral("i")); }).result, 0);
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
    const testing::ScopedShowHook hook([&](TfrmMsg& form) {
        if (shown++ == 0) {
            outer = &form;
            MsgInfo(QStringLiteral("inner"));
            currentAfterInner = frmMsg;
        }
        form.close();
    });
    MsgInfo(QStringLiteral("outer"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(currentAfterInner, outer);
    EXPECT_EQ(frmMsg, nullptr);
}

TEST_F(MsgBoxCalls, AMessageShownInsideAnotherLeavesTheOuterTextAsItWas)
{
    QImage before, after;
    QString headingAfter, detailAfter;
    int shown = 0;
    // The message area, between the title band and the buttons.
    const auto message = [](TfrmMsg& form) {
        return form.grab(QRect(0, 30, form.width(), form.ButtonRow().front()->y() - 35)).toImage();
    };
    const testing::ScopedShowHook hook([&](TfrmMsg& form) {
        if (shown++ == 0) {
            before = message(form);
            MsgWarning(QStringLiteral("Inner heading|inner detail"));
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
    EXPECT_TRUE(after == before) << "the outer window draws its own text again";
}

TEST_F(MsgBoxCalls, AFailureReturnsZeroAndLeavesThePositionAlone)
{
    auto spoil = [](TfrmMsg& form) {
        form.lblResult->setText(QStringLiteral("not a number"));
        form.close();
    };
    MsgBoxLeft = 100;
    MsgBoxTop = 50;
    EXPECT_EQ(RunWith(spoil, [] { return MsgBox(nullptr, QStringLiteral("m"), QString(), 0); }).result, 0);
    EXPECT_EQ(MsgBoxLeft, 100);
    EXPECT_EQ(MsgBoxTop, 50);
    EXPECT_EQ(frmMsg, nullptr);

    const ScopedBeepHandler quiet([] {});
    EXPECT_EQ(RunWith(spoil, [] { return MsgWarning(QStringLiteral("w")); }).result, 0);
    EXPECT_EQ(RunWith(spoil, [] { return MsgInfo(QStringLiteral("i")); }).result, 0);
}

} // namespace
} // namespace zelmora
