// Where the message window puts its title, heading, detail and buttons, and the
// size it takes, as drawn on a real window.

#include "MsgTestSupport.h"
#include "uMsgBox.h"

#include "DesignScale.h"
#include "DesktopFont.h"
#include "DrawText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <optional>

namespace zelmora {
namespace {

using testing::RunWith;
using testing::VisibleButtons;

// What one shown window looked like.
struct Shot {
    // The window's outer size as shown, read after MsgBox has laid it out.
    QSize size;
    std::vector<DrawnText> drawn; // the window's own text drawing, in order
    std::vector<QRect> buttons;   // left to right
    QFont messageFont;            // regular face, as the message is drawn
    QRect close;                  // the title band's close button
    QRect icon;                   // the picture beside the text
    // Starts at zero, so it stays zero when no button is visible; each test compares it against
    // every button's width so no caption is clipped.
    int widestCaption = 0;        // of the shown buttons, in their font
};

// Shows a real MsgBox through RunWith and, inside the inspecting callback, copies out the geometry
// and drawing the tests need, since the form lives only while that callback runs.
Shot ShowAndLook(const QString& text, std::uint32_t flags, const QString& caption = QStringLiteral("Caption"))
{
    Shot shot;
    RunWith(
        [&](TfrmMsg& form) {
            shot.size = form.size();
            for (QPushButton* b : VisibleButtons(form)) {
                shot.buttons.push_back(b->geometry());
                // Captions are measured in each button's own font, which grows with the desktop
                // font, not in the message font.
                shot.widestCaption = std::max(shot.widestCaption, TextWidth(b->font(), b->text()));
            }
            shot.messageFont = form.MessageFont();
            shot.close = form.btClose->geometry();
            shot.icon = form.imgIcon->geometry();
            // Cleared after reading so LineHeight measures the regular face; the heading is drawn
            // bold and WideHeadingWidensTheWindow sets bold again itself.
            shot.messageFont.setBold(false);
            // The recorder is made just before grab() and read just after it, so the shot holds
            // the text calls of that one paint, in order.
            DrawTextRecorder recorder;
            form.grab();
            shot.drawn = recorder.drawn();
        },
        [&] { return MsgBox(nullptr, text, caption, flags); });
    return shot;
}

// Matches the whole text of a drawing call, not a substring, and returns the first match, so a
// text drawn twice yields its earlier call; nullopt lets each test ASSERT before dereferencing.
std::optional<DrawnText> Find(const Shot& shot, const QString& text)
{
    for (const DrawnText& call : shot.drawn)
        if (call.text == text)
            return call;
    return std::nullopt;
}

int LineHeight(const Shot& shot)
{
    // Every height expectation below is built from this one value, so it must use the same regular
    // face the message is laid out in.
    return QFontMetrics(shot.messageFont).height();
}

TEST(MsgLayout, FileNotFoundMessageDrawsHeadingBlackAndFileNameNavyBelowIt)
{
    const Shot shot = ShowAndLook(QStringLiteral("Cannot find the file:| \"/tmp/notes.txt\""), MB_ICONINFORMATION);
    const auto heading = Find(shot, QStringLiteral("Cannot find the file:"));
    const auto detail = Find(shot, QStringLiteral(" \"/tmp/notes.txt\""));
    ASSERT_TRUE(heading && detail);
    const int lh = LineHeight(shot);

    // The heading's box runs from its text origin to 20 pixels short of the right edge and down to
    // the window's bottom; its first line starts exactly at that origin.
    EXPECT_EQ(heading->rect, RectLTRB(55, 38, shot.size.width() - 20, shot.size.height()));
    EXPECT_EQ(heading->color, QColor(0, 0, 0));
    EXPECT_EQ(heading->layout.lines.at(0).rect.topLeft(), QPoint(55, 38));

    // A 20-pixel top margin, one heading line, a 15-pixel gap and a further 10-pixel indent down;
    // with a line height of 16 the detail box starts at y 61, and it is indented to x 70 against
    // the heading's 55.
    EXPECT_EQ(detail->rect, RectLTRB(70, 20 + lh + 15 + 10, shot.size.width() - 20, shot.size.height()));
    EXPECT_EQ(detail->color, QColor(0, 0, 128));
    EXPECT_EQ(detail->layout.lines.at(0).rect.left(), 70);
    EXPECT_EQ(detail->font.pointSize(), 10);
    EXPECT_FALSE(detail->font.bold());
}

// With a 22-point desktop font (2.75 times the design's 8) the fonts grow by
// that ratio and every part with them: the title keeps to its band and clear
// of the close button, the text clear of the picture, the buttons below both,
// holding their captions, inside the window.
TEST(MsgLayout, LargeDesktopFontGrowsEveryPartTogether)
{
    // Held for the whole test body, so the window below is built with the 22-point desktop font.
    const testing::ScopedDesktopFont desktop(22);
    const Shot shot = ShowAndLook(QStringLiteral("Cannot find the file:| \"/tmp/notes.txt\""),
                                  MB_ICONINFORMATION | MB_OKCANCEL, QStringLiteral("Zelmora"));
    const auto title = Find(shot, QStringLiteral("Zelmora"));
    const auto heading = Find(shot, QStringLiteral("Cannot find the file:"));
    const auto detail = Find(shot, QStringLiteral(" \"/tmp/notes.txt\""));
    ASSERT_TRUE(title && heading && detail);
    // Design sizes 11 points for the title and 10 for the heading, grown by 22/8: 30.25 and 27.5
    // points.
    EXPECT_DOUBLE_EQ(title->font.pointSizeF(), 11 * 2.75);
    EXPECT_DOUBLE_EQ(heading->font.pointSizeF(), 10 * 2.75);

    const QRect titleLine = title->layout.lines.at(0).rect;
    EXPECT_LT(titleLine.right(), shot.close.left());
    EXPECT_LE(titleLine.bottom(), shot.icon.top());
    EXPECT_LE(shot.close.bottom(), shot.icon.top());
    EXPECT_GT(heading->layout.lines.at(0).rect.left(), shot.icon.right());
    EXPECT_GT(detail->layout.lines.at(0).rect.left(), shot.icon.right());
    EXPECT_GT(detail->layout.lines.at(0).rect.top(), heading->layout.lines.back().rect.bottom());
    // MB_OKCANCEL gives exactly two visible buttons, and VisibleButtons lists them left to right,
    // which the last check relies on.
    ASSERT_EQ(shot.buttons.size(), 2u);
    for (const QRect& button : shot.buttons) {
        EXPECT_GT(button.top(), detail->layout.lines.back().rect.bottom());
        EXPECT_GT(button.top(), shot.icon.bottom());
        EXPECT_GE(button.width(), shot.widestCaption);
        EXPECT_TRUE(QRect(QPoint(0, 0), shot.size).contains(button));
    }
    EXPECT_GT(shot.buttons[1].left(), shot.buttons[0].right());
}

// Every picture is drawn at the screen's device pixel ratio in its place's
// size (the suite runs again on screens scaled by 1.5 and 2).
TEST(MsgPictures, DrawnAtTheScreensPixelRatio)
{
    const qreal ratio = ScreenPixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        // When the scale factor is forced through the environment, the ratio pictures use must be
        // exactly that factor.
        EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    TfrmMsg form;
    // The cast gives every entry the one QLabel pointer type a braced list needs for its element
    // type.
    for (const QLabel* picture : {form.imgInfo, form.imgAsc, form.imgStop, form.imgWarning, form.img_Close,
                                  form.img_Close_L, static_cast<QLabel*>(form.imgHelp)}) {
        SCOPED_TRACE(picture->objectName().toStdString());
        const QPixmap pixmap = picture->pixmap();
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), ratio);
        // Size in device pixels: a 32 by 32 label on a screen scaled by 1.5 needs a 48 by 48
        // pixmap.
        EXPECT_EQ(pixmap.size(), picture->size() * ratio);
    }
}

TEST(MsgLayout, OnlyTheFirstBarDivides)
{
    // Only the first bar splits; later bars stay in the detail and are drawn as text.
    const Shot shot = ShowAndLook(QStringLiteral("Head|one|two"), 0);
    EXPECT_TRUE(Find(shot, QStringLiteral("Head")));
    EXPECT_TRUE(Find(shot, QStringLiteral("one|two")));
    // MsgHeading and MsgDetail still hold the split parts after the box has closed.
    EXPECT_EQ(MsgHeading, QStringLiteral("Head"));
    EXPECT_EQ(MsgDetail, QStringLiteral("one|two"));
}

TEST(MsgLayout, AmpersandIsHiddenAndUnderlinesTheNextCharacter)
{
    // "Open letter" is 11 characters, so the ampersand sits at index 11; once it is removed, the
    // "n" moves to index 11 and is the underlined one.
    const Shot shot = ShowAndLook(QStringLiteral("Open letter&notes.txt"), 0, QStringLiteral("R&D"));
    const auto heading = Find(shot, QStringLiteral("Open letter&notes.txt"));
    ASSERT_TRUE(heading);
    ASSERT_EQ(heading->layout.lines.size(), 1u);
    EXPECT_EQ(heading->layout.lines[0].text, QStringLiteral("Open letternotes.txt"));
    EXPECT_EQ(heading->layout.lines[0].underlined, std::vector<int>{11});

    const auto title = Find(shot, QStringLiteral("R&D"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->layout.lines.at(0).text, QStringLiteral("RD"));
}

TEST(MsgLayout, TitleIsDrawnWhiteInTheBand)
{
    const Shot shot = ShowAndLook(QStringLiteral("x"), 0, QStringLiteral("Warning"));
    const auto title = Find(shot, QStringLiteral("Warning"));
    ASSERT_TRUE(title);
    // The title box runs from (10, 3) to 4 pixels left of the close button, with 20 as its bottom;
    // a format of 0 means none of the DT flags, so left-aligned.
    EXPECT_EQ(title->rect, RectLTRB(10, 3, shot.close.left() - 4, 20));
    EXPECT_EQ(title->color, QColor(Qt::white));
    EXPECT_EQ(title->format, 0u);
}

TEST(MsgLayout, RightToLeftBoxAlignsRightReadsRightToLeftInTheLargerFont)
{
    const QString heading = QStringLiteral("الملف كبير جدا.");
    const Shot shot = ShowAndLook(heading + u'|' + QStringLiteral("سيتم عرض جزءا منه فقط"),
                                  MB_RTLREADING | MB_RIGHT | MB_ICONWARNING, QStringLiteral("تنبيه"));
    const auto drawn = Find(shot, heading);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->format, DT_RIGHT | DT_RTLREADING);
    // Twelve points against the 10 of the English message in the first test.
    EXPECT_EQ(drawn->font.pointSize(), 12);
    // The box is the mirror image of the English one: the picture on the
    // right, the text right-aligned beside it, the close button on the left.
    const QRect line = drawn->layout.lines.at(0).rect;
    // Left plus width is one past right(), so the line ends 55 pixels from the right edge,
    // mirroring the English heading's start at x 55.
    EXPECT_EQ(line.left() + line.width(), shot.size.width() - 55);
    EXPECT_EQ(shot.icon.right(), shot.size.width() - 9);
    EXPECT_EQ(shot.close.left(), 5);
    const auto title = Find(shot, QStringLiteral("تنبيه"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->format, DT_RIGHT | DT_RTLREADING);
    // The title, right-aligned, keeps clear of the close button.
    const QRect titleLine = title->layout.lines.at(0).rect;
    // Mirrors the English title's start at x 10.
    EXPECT_EQ(titleLine.left() + titleLine.width(), shot.size.width() - 10);
    EXPECT_GT(titleLine.left(), shot.close.right());
}

TEST(MsgLayout, AQuotedFileNameKeepsItsOrderAndItsAmpersands)
{
    struct Case {
        QString name;
        QString quoted;
    };
    // MessageFileName wraps a name in LEFT-TO-RIGHT ISOLATE and POP DIRECTIONAL ISOLATE and
    // doubles each "&", so a right-to-left paragraph cannot reorder the path and drawing shows one
    // "&" instead of an underline.
    const Case cases[] = {
        {QStringLiteral("/home/user/notes.txt"), QChar(0x2066) + QStringLiteral("/home/user/notes.txt") + QChar(0x2069)},
        {QStringLiteral("R&D notes.txt"), QChar(0x2066) + QStringLiteral("R&&D notes.txt") + QChar(0x2069)},
        {QStringLiteral("ملف.txt"), QChar(0x2066) + QStringLiteral("ملف.txt") + QChar(0x2069)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageFileName(c.name), c.quoted) << c.name.toStdString();

    // Drawn in a right-to-left box, the path reads left to right from its root
    // and the "&" is shown, not taken for an underline mark.
    const QString detail = QStringLiteral(" \"") + MessageFileName(QStringLiteral("/tmp/R&D/notes.txt")) + u'"';
    const Shot shot = ShowAndLook(QStringLiteral("لا يمكن العثور على الملف:|") + detail,
                                  MB_RTLREADING | MB_RIGHT | MB_ICONINFORMATION, QStringLiteral("Zelmora"));
    const auto drawn = Find(shot, detail);
    ASSERT_TRUE(drawn);
    const TextLine& line = drawn->layout.lines.at(0);
    // The doubled "&&" comes back as a single "&" in the drawn line.
    EXPECT_TRUE(line.text.contains(QStringLiteral("/tmp/R&D/notes.txt"))) << line.text.toStdString();
    EXPECT_TRUE(line.underlined.empty());
}

TEST(MsgLayout, EmptyTextGivesTheMinimumHeight)
{
    const int designWidth = ScaleFromDesign(430);
    // With an icon the empty box is 130 pixels tall, 20 more than without, so the icon sets the
    // minimum height; no call draws an empty text.
    const Shot withIcon = ShowAndLook(QString(), MB_ICONWARNING);
    EXPECT_EQ(withIcon.size, QSize(designWidth, 130));
    const Shot without = ShowAndLook(QString(), 0);
    EXPECT_EQ(without.size, QSize(designWidth, 110));
    EXPECT_FALSE(Find(without, QString()));
}

TEST(MsgLayout, HeightFollowsTheLinesAndButtonsSitBelowThem)
{
    const Shot shot = ShowAndLook(QStringLiteral("one\r\ntwo\rthree\nfour|five\nsix"), MB_OKCANCEL);
    const int lh = LineHeight(shot);
    // CR LF, a lone CR and a lone LF each end a line, giving four heading lines and two detail
    // lines; with a line height of 15, y is 20 + 60 + 15 + 30 + 20 = 145, the window 185 tall and
    // the buttons at 150.
    const int y = 20 + 4 * lh + 15 + 2 * lh + 20;
    EXPECT_EQ(shot.size.height(), y + 40);
    ASSERT_EQ(shot.buttons.size(), 2u);
    for (const QRect& b : shot.buttons)
        EXPECT_EQ(b.top(), y + 5);
}

TEST(MsgLayout, WideHeadingWidensTheWindowAndCentresTheButtons)
{
    const QString wide(45, u'W'); // wider than the design, narrower than the test screen
    const Shot shot = ShowAndLook(QStringLiteral("short\n") + wide + QStringLiteral("|detail"), MB_YESNOCANCEL);
    QFont bold = shot.messageFont;
    bold.setBold(true);
    // The window widens to the bold heading's widest line plus 120 pixels of margins and icon
    // room.
    EXPECT_EQ(shot.size.width(), TextWidth(bold, wide) + 120);

    ASSERT_EQ(shot.buttons.size(), 3u);
    const int w = shot.buttons[0].width();
    // Three equal buttons with 5-pixel gaps, centred with integer division: in a 600-pixel window
    // with 75-pixel buttons the row is 235 wide and starts at 182, then 262 and 342.
    const int rowWidth = 3 * w + 2 * 5;
    EXPECT_EQ(shot.buttons[0].left(), (shot.size.width() - rowWidth) / 2);
    EXPECT_EQ(shot.buttons[1].left(), shot.buttons[0].left() + w + 5);
    EXPECT_EQ(shot.buttons[2].left(), shot.buttons[1].left() + w + 5);
}

TEST(MsgLayout, ShortTextKeepsTheDesignWidthWithOneButtonCentred)
{
    const Shot shot = ShowAndLook(QStringLiteral("Hi"), 0);
    EXPECT_EQ(shot.size.width(), ScaleFromDesign(430));
    ASSERT_EQ(shot.buttons.size(), 1u);
    EXPECT_EQ(shot.buttons[0].left(), (shot.size.width() - shot.buttons[0].width()) / 2);
}

TEST(MsgLayout, HelpImageSitsBottomLeftEvenWhenMirrored)
{
    QRect help;
    int y = 0;
    RunWith(
        [&](TfrmMsg& form) {
            // A hidden picture gives an empty rect, so the check below fails instead of passing on
            // its geometry.
            help = form.imgHelp->isHidden() ? QRect() : form.imgHelp->geometry();
            y = form.btOk->y() - 5;
        },
        [] { return MsgBox(nullptr, QStringLiteral("x"), QString(), MB_HELP | MB_RIGHT); });
    // The help picture stays at x 5 under MB_RIGHT, its top level with the OK button's top.
    EXPECT_EQ(help.topLeft(), QPoint(5, y + 5));
}

TEST(MsgLayout, DesignSizeIsScaledFrom120PixelsPerInch)
{
    if (ScreenPixelsPerInch() != 96)
        GTEST_SKIP() << "the screen is not at 96 pixels per inch";
    TfrmMsg form;
    // At 96 ppi the 430 by 197 design scales by 0.8 to 344 by 157.6, which rounds to 158.
    EXPECT_EQ(form.size(), QSize(344, 158)); // 430 x 197 at 120 ppi
}

} // namespace
} // namespace zelmora
