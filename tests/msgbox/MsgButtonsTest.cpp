// The button row, icon and keyboard selection that a flag word gives, and what
// keys and clicks return.

#include "MsgTestSupport.h"
#include "uMsgBox.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace zelmora {
namespace {

using testing::Click;
using testing::PressKey;
using testing::RunWith;
using testing::VisibleButtons;

// One flag word and what its window should show: the buttons, their captions, the icon and the
// first keyboard selection.
struct FlagCase {
    std::uint32_t flags;
    QStringList row;      // button names, left to right
    QStringList captions; // in the same order
    const char* icon;     // the picture shown, or nullptr for none
    // The one-based position of the button Enter chooses first. It may point past the row, as with
    // 0x300 and its single button.
    int keyIndex;
};

class FlagWordTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagWordTest, ShowsTheSetInOrderWithCaptionsIconAndSelection)
{
    const FlagCase& c = GetParam();
    QStringList row, captions;
    int buttonCount = 0, keyIndex = 0;
    bool iconShown = false, iconMatches = false;
    const auto run = RunWith(
        [&](TfrmMsg& form) {
            // VisibleButtons gives the row in on-screen order, so a mirrored row reads right to
            // left in names.
            for (QPushButton* b : VisibleButtons(form)) {
                row << b->objectName();
                captions << b->text();
            }
            // ButtonCount must agree with the number of buttons actually shown.
            buttonCount = form.ButtonCount;
            keyIndex = form.KeyIndex;
            iconShown = !form.imgIcon->isHidden();
            // The icon is checked by image against the source label named in the case, so the test
            // follows whatever picture that label holds.
            if (c.icon && iconShown) {
                auto* source = form.findChild<QLabel*>(QLatin1String(c.icon));
                iconMatches = source
                    && form.imgIcon->pixmap().toImage() == source->pixmap().toImage();
            }
        },
        [&] { return MsgBox(nullptr, QStringLiteral("Text"), QStringLiteral("Caption"), c.flags); });

    ASSERT_TRUE(run.shown);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(buttonCount, c.row.size());
    EXPECT_EQ(keyIndex, c.keyIndex);
    EXPECT_EQ(iconShown, c.icon != nullptr);
    if (c.icon) {
        EXPECT_TRUE(iconMatches) << c.icon;
    }
}

// Ok and Cancel carry no ampersand, so unlike Yes, No, Abort, Retry and Ignore they have no Alt
// letter.
const QString Ok = QStringLiteral("Ok");
const QString Cancel = QStringLiteral("Cancel");
const QString ArOk = QStringLiteral("موافق");
const QString ArCancel = QStringLiteral("إلغاء الأمر");

// The low bits pick the set: 0x0 OK, 0x1 OK and Cancel, 0x2 Abort, Retry and Ignore, 0x3 Yes, No
// and Cancel. Both 0x4 and 0x6 give Yes and No, and both 0x5 and 0x7 give Retry and Cancel. A low
// value of 0x8, as in the last case, falls back to OK. Adding 0x100000 to a mirrored word, as
// 0x180005 does, leaves the row as 0x80005 would give it.
INSTANTIATE_TEST_SUITE_P(
    Sets, FlagWordTest,
    ::testing::Values(
        FlagCase{0x0, {"btOk"}, {Ok}, nullptr, 1},
        FlagCase{0x1, {"btOk", "btCancel"}, {Ok, Cancel}, nullptr, 1},
        FlagCase{0x2, {"btAbort", "btRetry", "btIgnore"}, {"&Abort", "&Retry", "&Ignore"}, nullptr, 1},
        FlagCase{0x3, {"btYes", "btNo", "btCancel"}, {"&Yes", "&No", Cancel}, nullptr, 1},
        FlagCase{0x4, {"btYes", "btNo"}, {"&Yes", "&No"}, nullptr, 1},
        FlagCase{0x5, {"btRetry", "btCancel"}, {"&Retry", Cancel}, nullptr, 1},
        FlagCase{0x6, {"btYes", "btNo"}, {"&Yes", "&No"}, nullptr, 1},
        FlagCase{0x7, {"btRetry", "btCancel"}, {"&Retry", Cancel}, nullptr, 1},
        // Right alignment mirrors the row and speaks Arabic.
        FlagCase{0x80000, {"btOk"}, {ArOk}, nullptr, 1},
        FlagCase{0x80001, {"btCancel", "btOk"}, {ArCancel, ArOk}, nullptr, 1},
        FlagCase{0x80002, {"btIgnore", "btRetry", "btAbort"},
                 {QStringLiteral("ت&خطّي"), QStringLiteral("إ&عادة"), QStringLiteral("ان&سحاب")}, nullptr, 1},
        FlagCase{0x80003, {"btCancel", "btNo", "btYes"},
                 {ArCancel, QStringLiteral("&لا"), QStringLiteral("&نعم")}, nullptr, 1},
        FlagCase{0x180005, {"btCancel", "btRetry"}, {ArCancel, QStringLiteral("إ&عادة")}, nullptr, 1},
        // Icons: information wins over the other bits, then warning, question, stop.
        FlagCase{0x10, {"btOk"}, {Ok}, "imgStop", 1},
        FlagCase{0x20, {"btOk"}, {Ok}, "imgAsc", 1},
        FlagCase{0x30, {"btOk"}, {Ok}, "imgWarning", 1},
        FlagCase{0x40, {"btOk"}, {Ok}, "imgInfo", 1},
        FlagCase{0x70, {"btOk"}, {Ok}, "imgInfo", 1},
        FlagCase{0x180030, {"btOk"}, {ArOk}, "imgWarning", 1},
        // Default button bits set the first keyboard selection.
        FlagCase{0x103, {"btYes", "btNo", "btCancel"}, {"&Yes", "&No", Cancel}, nullptr, 2},
        FlagCase{0x203, {"btYes", "btNo", "btCancel"}, {"&Yes", "&No", Cancel}, nullptr, 3},
        FlagCase{0x300, {"btOk"}, {Ok}, nullptr, 4},
        // Unknown bits are ignored.
        FlagCase{0x0F000008u, {"btOk"}, {Ok}, nullptr, 1}));

// The default-button frame and the focus mark the button that Enter chooses,
// and follow the selection; a selection past the row marks none.
TEST(MsgWindow, TheMarkedButtonIsTheOneEnterChooses)
{
    struct Case {
        std::uint32_t flags;
        const char* marked;        // nullptr: none
        const char* afterRight;
    };
    // Right moves the selection one step and wraps. From Cancel, third of three, it goes back to
    // Yes. From a selection past the row (0x303, 0x301) it goes to the first button, and nothing
    // is marked before the move. The 0x80303 case shows the count runs in unmirrored order: Right
    // still reaches btYes, though it stands at the right end.
    const Case cases[] = {
        {0x3, "btYes", "btNo"},
        {0x103, "btNo", "btCancel"},
        {0x203, "btCancel", "btYes"},
        {0x303, nullptr, "btYes"},
        {0x80303, nullptr, "btYes"},
        {0x301, nullptr, "btOk"},
    };
    // Collects the default buttons, then adds the focused push button as "focus:name" only when it
    // is not already a default. A single plain name therefore means frame and focus agree.
    const auto marked = [](TfrmMsg& form) {
        QStringList defaults;
        for (QPushButton* b : VisibleButtons(form))
            if (b->isDefault())
                defaults << b->objectName();
        auto* focused = qobject_cast<QPushButton*>(form.focusWidget());
        if (focused && !defaults.contains(focused->objectName()))
            defaults << QStringLiteral("focus:") + focused->objectName();
        return defaults;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QStringList before, after;
        RunWith(
            [&](TfrmMsg& form) {
                before = marked(form);
                PressKey(form, Qt::Key_Right);
                after = marked(form);
            },
            [&] { return MsgBox(nullptr, QStringLiteral("Text"), QStringLiteral("Caption"), c.flags); });
        EXPECT_EQ(before, c.marked ? QStringList{QString::fromLatin1(c.marked)} : QStringList{});
        EXPECT_EQ(after, QStringList{QString::fromLatin1(c.afterRight)});
    }
}

// YesNoCancelCaptions is a comma list that replaces Yes, No and Cancel in order, with spaces
// trimmed. For example, "Keep" changes only Yes, and ",Drop," gives an empty Yes, Drop and the
// standard Cancel.
TEST(MsgWindow, YesNoCancelCaptionsReplaceTheStandardOnes)
{
    struct Case {
        QString list;
        QStringList captions;
    };
    const std::vector<Case> cases{
        {"Save , Discard,Back", {"Save", "Discard", "Back"}},
        {"Keep", {"Keep", "&No", "Cancel"}},
        {",Drop,", {"", "Drop", "Cancel"}},
    };
    for (const Case& c : cases) {
        // The form is built and shown directly, without a message call, so show itself lays out
        // the captions.
        TfrmMsg form;
        form.Flags = MB_YESNOCANCEL;
        form.YesNoCancelCaptions = c.list;
        form.show();
        QStringList captions;
        for (QPushButton* b : VisibleButtons(form))
            captions << b->text();
        EXPECT_EQ(captions, c.captions) << c.list.toStdString();
    }
}

// One step of the user: a key (with modifiers) or a click on a named control.
struct Step {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    // A control name looked up by findChild, set only for clicks.
    const char* control = nullptr;
};
Step Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {key, modifiers, nullptr};
}
Step ClickOn(const char* control)
{
    return {0, Qt::NoModifier, control};
}

// One named run of steps against a flag word, with the result the call must return.
struct InputCase {
    std::string name;
    std::uint32_t flags;
    std::vector<Step> steps;
    int result;
    // When true, the steps leave the window open, and the run then closes it without a choice.
    bool staysOpen; // after the steps (then closed without a choice)
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const InputCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, GivesTheResultAndClosesUnlessHelp)
{
    const InputCase& c = GetParam();
    const auto run = RunWith(
        [&](TfrmMsg& form) {
            for (const Step& step : c.steps) {
                // A step with a control name is a click on that child, and any other step is a key
                // press.
                if (step.control)
                    Click(form.findChild<QWidget*>(QLatin1String(step.control)));
                else
                    PressKey(form, step.key, step.modifiers);
            }
        },
        [&] { return MsgBox(nullptr, QStringLiteral("Question"), QStringLiteral("Caption"), c.flags); });
    ASSERT_TRUE(run.shown);
    EXPECT_EQ(run.result, c.result);
    // openAfterAct separates a step that chose and closed from one that left the window up.
    EXPECT_EQ(run.openAfterAct, c.staysOpen);
}

// Alt letters are matched by key as well as by character. K and Y both give Yes, and so does Noon,
// the K key on the Arabic layout.
const auto Alt = Qt::AltModifier;
constexpr int ArabicNoon = 0x0646; // the K key on the Arabic layout
constexpr int ArabicSeen = 0x0633; // the S key
constexpr int ArabicLam = 0x0644;  // the G key

// The results are 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 9 help, and 0 for
// closed without a choice. In OkCancelRightWraps, Right moves 1 to 2, Right again wraps to 1, and
// Return gives 1. Shift+Tab moves forward like Tab. Left and Up wrap to the last button, so Up on
// Yes, No and Cancel lands on Cancel (2). With 0x4000, Alt J or the help picture gives 9 and keeps
// the window open, and a later close replaces that with the close result.
INSTANTIATE_TEST_SUITE_P(
    KeysAndClicks, InputTest,
    ::testing::Values(
        // Escape closes with 2 only where bit 0 is set.
        InputCase{"OkEscape", 0x0, {Key(Qt::Key_Escape)}, 0, true},
        InputCase{"OkCancelEscape", 0x1, {Key(Qt::Key_Escape)}, 2, false},
        InputCase{"YesNoEscape", 0x4, {Key(Qt::Key_Escape)}, 0, true},
        InputCase{"YesNoCancelEscape", 0x3, {Key(Qt::Key_Escape)}, 2, false},
        InputCase{"RetryCancelBits7Escape", 0x7, {Key(Qt::Key_Escape)}, 2, false},
        // Enter and Space choose by KeyIndex.
        InputCase{"OkEnter", 0x0, {Key(Qt::Key_Return)}, 1, false},
        InputCase{"OkSpace", 0x0, {Key(Qt::Key_Space)}, 1, false},
        InputCase{"OkKeypadEnter", 0x0, {Key(Qt::Key_Enter)}, 1, false},
        InputCase{"OkDefButton2Enter", 0x100, {Key(Qt::Key_Return)}, 9, true},
        InputCase{"OkDefButton3EnterNoEntry", 0x200, {Key(Qt::Key_Return)}, 0, false},
        InputCase{"OkCancelRightEnter", 0x1, {Key(Qt::Key_Right), Key(Qt::Key_Return)}, 2, false},
        InputCase{"OkCancelRightWraps", 0x1, {Key(Qt::Key_Right), Key(Qt::Key_Right), Key(Qt::Key_Return)}, 1, false},
        InputCase{"OkCancelTabTab", 0x1, {Key(Qt::Key_Tab), Key(Qt::Key_Tab), Key(Qt::Key_Space)}, 1, false},
        InputCase{"OkCancelShiftTabMovesOn", 0x1, {Key(Qt::Key_Backtab, Qt::ShiftModifier), Key(Qt::Key_Return)}, 2, false},
        InputCase{"OkCancelLeftWrapsToLast", 0x1, {Key(Qt::Key_Left), Key(Qt::Key_Return)}, 2, false},
        InputCase{"YesNoCancelUpWrapsToLast", 0x3, {Key(Qt::Key_Up), Key(Qt::Key_Return)}, 2, false},
        InputCase{"YesNoCancelDown", 0x3, {Key(Qt::Key_Down), Key(Qt::Key_Return)}, 7, false},
        InputCase{"OkCancelDefButton3", 0x201, {Key(Qt::Key_Return)}, 9, true},
        // A selection past the row (no button has the focus) moves on too.
        InputCase{"OkDefButton2TabWraps", 0x100, {Key(Qt::Key_Tab), Key(Qt::Key_Return)}, 1, false},
        InputCase{"OkCancelDefButton3ShiftTabWraps", 0x201,
                  {Key(Qt::Key_Backtab, Qt::ShiftModifier), Key(Qt::Key_Return)}, 1, false},
        InputCase{"AbortRetryIgnore1", 0x2, {Key(Qt::Key_Return)}, 3, false},
        InputCase{"AbortRetryIgnore2", 0x102, {Key(Qt::Key_Return)}, 4, false},
        InputCase{"AbortRetryIgnore3", 0x202, {Key(Qt::Key_Return)}, 5, false},
        InputCase{"AbortRetryIgnore4", 0x302, {Key(Qt::Key_Return)}, 9, true},
        InputCase{"YesNoCancel3", 0x203, {Key(Qt::Key_Return)}, 2, false},
        InputCase{"YesNoCancel4", 0x303, {Key(Qt::Key_Space)}, 9, true},
        InputCase{"YesNo2", 0x104, {Key(Qt::Key_Return)}, 7, false},
        InputCase{"YesNo3", 0x204, {Key(Qt::Key_Return)}, 9, true},
        InputCase{"YesNoBits4Index4NoEntry", 0x304, {Key(Qt::Key_Return)}, 0, false},
        InputCase{"YesNoBits6Index4", 0x306, {Key(Qt::Key_Return)}, 9, true},
        InputCase{"RetryCancel1", 0x5, {Key(Qt::Key_Return)}, 4, false},
        InputCase{"RetryCancelBits5Index4NoEntry", 0x305, {Key(Qt::Key_Return)}, 0, false},
        InputCase{"RetryCancelBits7Index4", 0x307, {Key(Qt::Key_Return)}, 9, true},
        // Alt with the letter's key, on the Latin or the Arabic layout.
        InputCase{"YesNoAltK", 0x4, {Key(Qt::Key_K, Alt)}, 6, false},
        InputCase{"YesNoAltY", 0x4, {Key(Qt::Key_Y, Alt)}, 6, false},
        InputCase{"YesNoAltArabicNoon", 0x4, {Key(ArabicNoon, Alt)}, 6, false},
        InputCase{"YesNoCancelAltArabicLam", 0x3, {Key(ArabicLam, Alt)}, 7, false},
        InputCase{"YesNoCancelAltN", 0x3, {Key(Qt::Key_N, Alt)}, 7, false},
        InputCase{"OkAltKDoesNothing", 0x0, {Key(Qt::Key_K, Alt)}, 0, true},
        InputCase{"YesNoKWithoutAltDoesNothing", 0x4, {Key(Qt::Key_K)}, 0, true},
        InputCase{"AbortRetryIgnoreAltArabicSeen", 0x2, {Key(ArabicSeen, Alt)}, 3, false},
        InputCase{"AbortRetryIgnoreAltO", 0x2, {Key(Qt::Key_O, Alt)}, 5, false},
        InputCase{"RetryCancelAltU", 0x5, {Key(Qt::Key_U, Alt)}, 4, false},
        InputCase{"RetryCancelAltAbortDoesNothing", 0x5, {Key(Qt::Key_A, Alt)}, 0, true},
        InputCase{"HelpAltJ", 0x4000, {Key(Qt::Key_J, Alt)}, 9, true},
        InputCase{"NoHelpAltHDoesNothing", 0x0, {Key(Qt::Key_H, Alt)}, 0, true},
        // Clicks.
        InputCase{"ClickOk", 0x1, {ClickOn("btOk")}, 1, false},
        InputCase{"ClickCancel", 0x1, {ClickOn("btCancel")}, 2, false},
        InputCase{"ClickNo", 0x3, {ClickOn("btNo")}, 7, false},
        InputCase{"ClickIgnore", 0x2, {ClickOn("btIgnore")}, 5, false},
        InputCase{"CloseImageOnOk", 0x0, {ClickOn("btClose")}, 2, false},
        InputCase{"CloseImageOnYesNo", 0x4, {ClickOn("btClose")}, 7, false},
        InputCase{"CloseImageOnYesNoCancel", 0x3, {ClickOn("btClose")}, 2, false},
        InputCase{"HelpImageStaysOpen", 0x4000, {ClickOn("imgHelp")}, 9, true},
        InputCase{"HelpImageThenClose", 0x4000, {ClickOn("imgHelp"), ClickOn("btClose")}, 2, false},
        InputCase{"HelpImageThenCloseYesNo", 0x4004, {ClickOn("imgHelp"), ClickOn("btClose")}, 7, false},
        InputCase{"HelpThenEnterKeepsNine", 0x4300, {ClickOn("imgHelp"), Key(Qt::Key_Return)}, 9, true}),
    [](const auto& info) { return info.param.name; });

// img_Close and img_Close_L hold the two pictures. Enter and leave events sent straight to btClose
// swap between them without moving the real mouse.
TEST(MsgWindow, CloseImageShowsItsHighlightWhileTheMouseIsOverIt)
{
    TfrmMsg form;
    form.show();
    const QImage normal = form.img_Close->pixmap().toImage();
    const QImage highlighted = form.img_Close_L->pixmap().toImage();
    ASSERT_NE(normal, highlighted);

    // The local position is given twice and the global one is mapped from btClose, so the event
    // carries a point inside the button.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), form.btClose->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(form.btClose, &enter);
    EXPECT_EQ(form.btClose->pixmap().toImage(), highlighted);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.btClose, &leave);
    EXPECT_EQ(form.btClose->pixmap().toImage(), normal);
}

// A drag is a press, one move with the left button held, and a release. The window must follow
// only when the press starts on bare surface.
TEST(MsgWindow, DraggingTheSurfaceMovesTheWindowButNotFromAControl)
{
    TfrmMsg form;
    form.MessageText = QStringLiteral("Drag me");
    form.Flags = MB_ICONINFORMATION;
    form.move(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // Returns how far the window moved. The move event carries the same offset in local and global
    // coordinates.
    auto drag = [&](QPoint from, QPoint by) {
        const QPoint start = form.pos();
        const QPoint global = form.mapToGlobal(from);
        QTest::mousePress(&form, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(global + by), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
        QTest::mouseRelease(&form, Qt::LeftButton, Qt::NoModifier, from + by);
        return form.pos() - start;
    };

    // A press 30 pixels from the right edge at y 32 counts as surface, so the window moves by the
    // full 30 and 20.
    EXPECT_EQ(drag(QPoint(form.width() - 30, 32), QPoint(30, 20)), QPoint(30, 20));
    // A press on the icon is on a control: no drag.
    EXPECT_EQ(drag(form.imgIcon->geometry().center(), QPoint(15, 15)), QPoint(0, 0));
}

} // namespace
} // namespace zelmora
