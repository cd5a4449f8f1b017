// Text drawing with the DrawTextEx flags: line breaking, prefixes, alignment,
// reading order, clipping and measuring, seen through the laid-out lines and
// through the pixels drawn.

#include "DrawText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

namespace zelmora {
namespace {

// A pixel size, not points, so widths and line heights do not depend on the screen's resolution.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    return font;
}

QStringList LineTexts(const TextLayout& layout)
{
    QStringList texts;
    for (const TextLine& line : layout.lines)
        texts << line.text;
    return texts;
}

// One row of the parameterised line-breaking test.
struct BreakCase {
    std::string name;
    QString text;
    unsigned format;
    // Width 2, for example, is twice the width of "mmmm".
    int width; // of the rectangle, in widths of "mmmm"
    QStringList lines;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

// Checks the line texts, that the total height is the number of lines times the font height, and
// that lines stack from the rectangle's top one line height apart.
TEST_P(LineBreaks, SplitWhereTheFlagsSay)
{
    const BreakCase& c = GetParam();
    const QFont font = TestFont();
    const QRect rect(0, 0, c.width * TextWidth(font, QStringLiteral("mmmm")), 500);
    const TextLayout layout = LayoutText(font, c.text, rect, c.format);
    EXPECT_EQ(LineTexts(layout), c.lines);
    EXPECT_EQ(layout.height, static_cast<int>(c.lines.size()) * QFontMetrics(font).height());
    int top = 0;
    for (const TextLine& line : layout.lines) {
        EXPECT_EQ(line.rect.top(), top);
        top += QFontMetrics(font).height();
    }
}

// CR LF, CR and LF each end a line, and a final break adds none. With edit control, ten m's at the
// width of four come out as mmmm, mmmm, mm, followed by the next word. Each letter keeps its
// combining mark even at width 0. Prefixes are removed before breaking.
INSTANTIATE_TEST_SUITE_P(
    DrawText, LineBreaks,
    ::testing::Values(
        BreakCase{"CrLfCrAndLf", "a\r\nb\rc\nd", DT_LEFT, 10, {"a", "b", "c", "d"}},
        BreakCase{"EmptyLinesCount", "a\n\nb", DT_LEFT, 10, {"a", "", "b"}},
        BreakCase{"FinalBreakAddsNoLine", "a\r\n", DT_LEFT, 10, {"a"}},
        BreakCase{"EmptyTextHasNoLines", "", DT_LEFT, 10, {}},
        BreakCase{"NoWordBreakKeepsLongLines", "mmmm mmmm mmmm mmmm", DT_LEFT, 1, {"mmmm mmmm mmmm mmmm"}},
        BreakCase{"WordBreakAtBlanks", "mmmm mmmm mmmm", DT_WORDBREAK, 2, {"mmmm", "mmmm", "mmmm"}},
        BreakCase{"WordBreakFillsLines", "mm mm mm mmmm", DT_WORDBREAK, 2, {"mm mm mm", "mmmm"}},
        BreakCase{"LongWordStandsAlone", "mmmmmmmmmmmm mm", DT_WORDBREAK, 1, {"mmmmmmmmmmmm", "mm"}},
        BreakCase{"EditControlCutsALongWord", "mmmmmmmmmm mm", DT_WORDBREAK | DT_EDITCONTROL, 1,
                  {"mmmm", "mmmm", "mm", "mm"}},
        BreakCase{"EditControlKeepsMarksWithTheirLetter", QString::fromUtf16(u"\u0628\u0651\u0628\u0651\u0628\u0651"),
                  DT_WORDBREAK | DT_EDITCONTROL | DT_RTLREADING, 0,
                  QStringList(3, QString::fromUtf16(u"\u0628\u0651"))},
        BreakCase{"WordBreakKeepsHardBreaks", "mm\nmm", DT_WORDBREAK, 10, {"mm", "mm"}},
        BreakCase{"SingleLineIgnoresBreaks", "a\nb", DT_SINGLELINE, 10, {"a\nb"}},
        BreakCase{"PrefixesBeforeBreaking", "&a&&b\n&c", DT_LEFT, 10, {"a&b", "c"}},
        BreakCase{"NoPrefixKeepsAmpersands", "&a&&b", DT_NOPREFIX, 10, {"&a&&b"}}),
    [](const auto& info) { return info.param.name; });

// The underlined index is counted in the shown text: in "Save &as" the 'a' lands at 5. "&&" shows
// one '&' with no underline, and a trailing '&' vanishes.
TEST(DrawText, PrefixUnderlinesTheNextCharacter)
{
    struct Case {
        QString text;
        QString shown;
        std::vector<int> underlined;
    };
    const Case cases[] = {
        {"&Save", "Save", {0}},
        {"Save &as", "Save as", {5}},
        {"a&&b", "a&b", {}},
        {"end&", "end", {}},
        {"ان&سحاب", "انسحاب", {2}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = LayoutText(TestFont(), c.text, QRect(0, 0, 400, 100), DT_LEFT);
        ASSERT_EQ(layout.lines.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(layout.lines[0].text, c.shown);
        EXPECT_EQ(layout.lines[0].underlined, c.underlined) << c.text.toStdString();
    }
}

TEST(DrawText, AlignsEachLineInTheRectangle)
{
    const QFont font = TestFont();
    // Left 10 and right 310 give the width of 300 used in the centring check: 10 + (300 - width) /
    // 2.
    const QRect rect = RectLTRB(10, 5, 310, 200);
    for (unsigned format : {DT_LEFT, DT_CENTER, DT_RIGHT, DT_RIGHT | DT_RTLREADING}) {
        const TextLayout layout = LayoutText(font, QStringLiteral("short\na longer line"), rect, format);
        for (const TextLine& line : layout.lines) {
            const int width = TextWidth(font, line.text);
            EXPECT_EQ(line.rect.width(), width);
            // Right alignment with right-to-left reading also ends each line at 310.
            if (format & DT_RIGHT)
                EXPECT_EQ(line.rect.left() + width, 310);
            else if (format & DT_CENTER)
                EXPECT_EQ(line.rect.left(), 10 + (300 - width) / 2);
            else
                EXPECT_EQ(line.rect.left(), 10);
        }
    }
}

TEST(DrawText, SingleLineCentresOrBottomsVertically)
{
    const QFont font = TestFont();
    const int lh = QFontMetrics(font).height();
    const QRect rect(0, 10, 200, 100);
    // For a 100-high rectangle at top 10 and a line height of 17, centred gives 10 + 41 = 51 and
    // bottom gives 110 - 17 = 93. Without DT_SINGLELINE, DT_VCENTER leaves the line at the top.
    EXPECT_EQ(LayoutText(font, "x", rect, DT_SINGLELINE | DT_VCENTER).lines.at(0).rect.top(), 10 + (100 - lh) / 2);
    EXPECT_EQ(LayoutText(font, "x", rect, DT_SINGLELINE | DT_BOTTOM).lines.at(0).rect.top(), 110 - lh);
    EXPECT_EQ(LayoutText(font, "x", rect, DT_VCENTER).lines.at(0).rect.top(), 10);
}

// Pixels that are not white.
int Ink(const QImage& image, const QRect& area)
{
    int ink = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return ink;
}

// Draws onto a white 300 by 80 image with a black pen. The optional outputs return DrawTextEx's
// result and the rectangle as the call left it.
QImage Draw(const QString& text, QRect rect, unsigned format, int* height = nullptr, QRect* after = nullptr)
{
    QImage image(300, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(TestFont());
    painter.setPen(Qt::black);
    const int h = DrawTextEx(painter, text, rect, format);
    if (height)
        *height = h;
    if (after)
        *after = rect;
    return image;
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip)
{
    // The narrow rectangle ends at x 60, so clipped drawing leaves everything from 60 rightwards
    // white.
    const QRect narrow(20, 20, 40, 30);
    const QString text = QStringLiteral("a rather long line of text");
    EXPECT_GT(Ink(Draw(text, narrow, DT_LEFT), narrow), 0);
    EXPECT_EQ(Ink(Draw(text, narrow, DT_LEFT), QRect(60, 0, 240, 80)), 0);
    EXPECT_GT(Ink(Draw(text, narrow, DT_NOCLIP), QRect(60, 0, 240, 80)), 0);
}

TEST(DrawText, CalcRectMeasuresAndDrawsNothing)
{
    const QFont font = TestFont();
    int height = 0;
    QRect rect(15, 25, 5, 5);
    // With DT_CALCRECT nothing is drawn. The rectangle keeps its origin and takes the wider line's
    // width and the height of both lines.
    const QImage image = Draw(QStringLiteral("one\ntwo lines"), rect, DT_CALCRECT, &height, &rect);
    EXPECT_EQ(Ink(image, image.rect()), 0);
    EXPECT_EQ(height, 2 * QFontMetrics(font).height());
    EXPECT_EQ(rect, QRect(15, 25, TextWidth(font, QStringLiteral("two lines")), height));

    QRect measured(15, 25, 5, 5);
    // With format 0, MeasureText must give the same height and rectangle as the DT_CALCRECT call.
    EXPECT_EQ(MeasureText(font, QStringLiteral("one\ntwo lines"), measured, 0), height);
    EXPECT_EQ(measured, rect);
}

TEST(DrawText, RightAlignedArabicInkEndsAtTheRightEdge)
{
    const QRect rect(0, 10, 280, 40);
    // Right-aligned in a width of 280, ink appears in the last 20 pixels and none in the first
    // 120.
    const QImage image = Draw(QStringLiteral("الملف كبير"), rect, DT_RIGHT | DT_RTLREADING);
    EXPECT_GT(Ink(image, QRect(260, 0, 20, 80)), 0);
    EXPECT_EQ(Ink(image, QRect(0, 0, 120, 80)), 0);
}

TEST(DrawText, ReadingOrderAndUnderlineChangeWhatIsDrawn)
{
    const QRect rect(0, 10, 280, 40);
    const QString mixed = QStringLiteral("ABC الملف");
    EXPECT_NE(Draw(mixed, rect, DT_LEFT), Draw(mixed, rect, DT_LEFT | DT_RTLREADING));
    EXPECT_NE(Draw(QStringLiteral("&x"), rect, DT_LEFT), Draw(QStringLiteral("x"), rect, DT_LEFT));
    // Two draws with the same arguments must give identical images, so the unequal comparisons
    // above come from the flags and not from chance.
    EXPECT_EQ(Draw(QStringLiteral("&x"), rect, DT_NOPREFIX), Draw(QStringLiteral("&x"), rect, DT_NOPREFIX));
}

TEST(DrawText, RecorderSeesEveryCallWithItsColourAndLines)
{
    // The recorder sees each call made while it exists, drawn or only measured. It keeps the raw
    // text, colour, format and laid-out lines; drawn() returns only the calls that actually drew.
    DrawTextRecorder recorder;
    QImage image(100, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(TestFont());
    painter.setPen(QColor(0, 0, 128));
    QRect rect(5, 6, 90, 40);
    DrawTextEx(painter, QStringLiteral("&Hi"), rect, DT_RIGHT);
    QRect measure(0, 0, 10, 10);
    MeasureText(TestFont(), QStringLiteral("m"), measure, 0);

    ASSERT_EQ(recorder.calls().size(), 2u);
    const DrawnText& drawn = recorder.calls()[0];
    EXPECT_EQ(drawn.text, QStringLiteral("&Hi"));
    EXPECT_EQ(drawn.rect, QRect(5, 6, 90, 40));
    EXPECT_EQ(drawn.color, QColor(0, 0, 128));
    EXPECT_EQ(drawn.format, DT_RIGHT);
    EXPECT_FALSE(drawn.measuredOnly);
    EXPECT_EQ(drawn.layout.lines.at(0).text, QStringLiteral("Hi"));
    EXPECT_TRUE(recorder.calls()[1].measuredOnly);
    EXPECT_EQ(recorder.drawn().size(), 1u);
}

} // namespace
} // namespace zelmora

namespace zelmora {
namespace {

// A file name isolated left to right keeps reading left to right when a line
// break cuts it: the line that continues it opens the isolate again.
TEST(DrawText, AnIsolateCutByALineBreakGoesOnInTheNextLine)
{
    // LRI (U+2066) and PDI (U+2069) open and close a left-to-right isolate.
    const QChar lri(0x2066);
    const QChar pdi(0x2069);
    const QString name = lri + QStringLiteral("/tmp/err/\u0645\u0644\u0641 2 (\u0642\u062F\u064A\u0645)") + pdi;
    const QString text = QStringLiteral("\u062A\u0639\u0630\u0631 \"") + name + QStringLiteral("\" \u0627\u0644\u0645\u0644\u0641");
    const QFont font = TestFont();
    // The width of "/tmp/err/mmmm" is narrow enough to force the name across several lines.
    const int narrow = QFontMetrics(font).horizontalAdvance(QStringLiteral("/tmp/err/mmmm"));
    const TextLayout layout = LayoutText(font, text, QRect(0, 0, narrow, 400), DT_WORDBREAK | DT_RTLREADING | DT_RIGHT);
    ASSERT_GE(layout.lines.size(), 3u);
    // Every line that closes the isolate also opens it: laid out alone, each
    // line reads the name left to right.
    bool cut = false;
    for (const TextLine& line : layout.lines) {
        // Any line holding the PDI must hold an LRI before it. cut becomes true when a line starts
        // with the LRI, that is, when the isolate was reopened on a continuation line.
        const qsizetype opened = line.text.indexOf(lri);
        const qsizetype closed = line.text.indexOf(pdi);
        if (closed >= 0) {
            EXPECT_TRUE(opened >= 0 && opened < closed) << line.text.toStdString();
            cut = cut || opened == 0;
        }
    }
    EXPECT_TRUE(cut) << "the name was not cut by a line break";
}

} // namespace
} // namespace zelmora
