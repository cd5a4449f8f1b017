#pragma once

// Where the blocks of a line too long to measure whole are drawn when the
// view scrolls sideways without word wrap.
//
// Measuring a line of millions of characters would take seconds, so the
// horizontal scroll range counts such a line as its length times the
// average character width, and only the blocks on screen are measured. The
// scroll position picks an anchor point in that estimated range, which moves
// from the view's start edge (scrolled to the start) to its end edge
// (scrolled to the end); the block holding the anchor is placed so that the
// anchor point falls where it belongs inside the block's real width, and
// the blocks around it follow at their real widths. The row is seamless on
// screen, both ends of the line can be reached, and the picture changes
// smoothly with the scroll position.
//
// Distances are in the reading direction: from the view's start edge (the
// left in left-to-right reading, the right in right-to-left reading).

#include <functional>
#include <vector>

namespace zelmora {

class SidewaysRow {
public:
    struct Geometry {
        double charWidth = 8;    // the estimated width of one character
        double viewWidth = 1;    // the width of the text area
        double scroll = 0;       // how far the view is scrolled from the start edge
        double maxScroll = 0;    // the scroll range's end
    };
    // blocks: how many blocks the line has; startOf(k): the characters before
    // block k in the line (startOf(blocks) is the line's length); widthOf(k):
    // the real width of block k.
    SidewaysRow(int blocks, std::function<int(int)> startOf, std::function<double(int)> widthOf, Geometry geometry);

    int anchorBlock() const { return anchor_; }
    // Distance of block k's start edge from the view's start edge; exact for
    // the blocks near the view, an estimate (far outside it) for the others.
    double edgeOf(int block) const;
    // The blocks that show in the view, in reading order.
    std::vector<int> visibleBlocks() const;
    // The block a point at distance x from the view's start edge falls in,
    // walking at most a few view widths from the anchor (clamped to the line).
    int blockAt(double x) const;
    // The scroll position that shows the point at distance offset from
    // block k's start edge, at the anchor.
    double scrollToShow(int block, double offset) const;

private:
    double estimatedStart(int block) const { return startOf_(block) * geometry_.charWidth; }
    double estimatedWidth(int block) const;

    int blocks_;
    std::function<int(int)> startOf_;
    std::function<double(int)> widthOf_;
    Geometry geometry_;
    int anchor_ = 0;
    double anchorEdge_ = 0;
};

} // namespace zelmora
