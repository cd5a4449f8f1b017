// Rows of a long wrapped line found from character advances, and the
// sideways row's anchor: pure arithmetic, no window.

#include "RowBreaker.h"
#include "SidewaysRow.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmora {
namespace {

RowBreakMetrics UnitMetrics(double width)
{
    RowBreakMetrics metrics;
    metrics.width = width;
    metrics.tabWidth = 4;
    // Every unit 1 wide but the joiner, so that a break may fall before a
    // mark or inside a surrogate pair and must be moved.
    metrics.advance = [](char16_t c) { return c == 0x200D ? 0.0 : 1.0; };
    return metrics;
}

TEST(RowBreakerTest, BreaksAfterBlanksAndInsideAWordOnlyWhereItMust)
{
    struct Case {
        const char* name;
        QString text;
        double width;
        std::vector<int> rows;
    } const cases[] = {
        {"fits", QStringLiteral("abc def"), 10, {0}},
        {"after a space", QStringLiteral("abc def ghi"), 8, {0, 8}},
        {"spaces hang at the row's end", QStringLiteral("abcd    efgh"), 4, {0, 8}},
        {"a word wider than the row", QStringLiteral("abcdefghij"), 4, {0, 4, 8}},
        {"carried word broken again", QStringLiteral("ab cdefghijk"), 4, {0, 3, 7, 11}},
        {"not before a mark", QStringLiteral(u"abc\u064Edef"), 3, {0, 2, 5}},
        {"not between a surrogate pair", QStringLiteral(u"ab\U0001F600cd"), 3, {0, 2, 5}},
        {"not next to a joiner", QStringLiteral(u"ab\u200Dcdef"), 2, {0, 1, 4, 6}},
        {"tab to the next stop", QStringLiteral("a\tbc de"), 6, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BreakIntoRows(c.text, 0, int(c.text.size()), UnitMetrics(c.width)), c.rows);
    }
    // Only the range given is broken, positions stay those of the text.
    EXPECT_EQ(BreakIntoRows(QStringLiteral("xx\nabc def"), 3, 10, UnitMetrics(4)), std::vector<int>({3, 7}));
}

TEST(SidewaysRowTest, TheAnchorShowsBothEndsAndTheRowStaysSeamless)
{
    // Four blocks of 100 characters estimated at 1 each, really 1.5 wide.
    const auto startOf = [](int k) { return k * 100; };
    const auto widthOf = [](int) { return 150.0; };
    SidewaysRow::Geometry geometry;
    geometry.charWidth = 1;
    geometry.viewWidth = 50;
    geometry.maxScroll = 350;   // 400 estimated, less the view

    geometry.scroll = 0;
    const SidewaysRow atStart(4, startOf, widthOf, geometry);
    EXPECT_EQ(atStart.edgeOf(0), 0.0);
    EXPECT_EQ(atStart.visibleBlocks(), std::vector<int>({0}));

    geometry.scroll = 350;
    const SidewaysRow atEnd(4, startOf, widthOf, geometry);
    EXPECT_DOUBLE_EQ(atEnd.edgeOf(3) + 150.0, 50.0) << "the line's end at the view's end edge";
    EXPECT_EQ(atEnd.blockAt(49), 3);

    // Around a block boundary the blocks follow each other at their real widths.
    geometry.scroll = 95;
    const SidewaysRow middle(4, startOf, widthOf, geometry);
    EXPECT_DOUBLE_EQ(middle.edgeOf(1) - middle.edgeOf(0), 150.0);
    for (int block : middle.visibleBlocks()) {
        EXPECT_LT(middle.edgeOf(block), 50.0);
        EXPECT_GT(middle.edgeOf(block) + 150.0, 0.0);
    }
    // Scrolling to show a point puts it at the anchor, on screen.
    geometry.scroll = middle.scrollToShow(2, 75);
    const SidewaysRow shown(4, startOf, widthOf, geometry);
    EXPECT_EQ(shown.anchorBlock(), 2);
    const double x = shown.edgeOf(2) + 75;
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 50.0);
}

} // namespace
} // namespace zelmora
