/*
 * Places the measured blocks of one long line around an anchor block. The constructor finds the
 * anchor from the scroll position in estimated coordinates and fixes its real edge on screen. The
 * other methods then walk real widths outward from that edge, and switch to estimates a few view
 * widths away, so each walk measures only a bounded number of blocks. scrollToShow runs the
 * constructor's mapping in reverse.
 */
#include "SidewaysRow.h"

#include <algorithm>

namespace zelmora {

SidewaysRow::SidewaysRow(int blocks, std::function<int(int)> startOf, std::function<double(int)> widthOf,
                         Geometry geometry)
    : blocks_(std::max(1, blocks))
    , startOf_(std::move(startOf))
    , widthOf_(std::move(widthOf))
    , geometry_(geometry)
{
    const double view = geometry_.viewWidth;
    const double range = std::max(0.0, geometry_.maxScroll);
    const double scroll = std::clamp(geometry_.scroll, 0.0, range);
    // The anchor's place on screen goes from the start edge to the end edge
    // as the scroll goes from its start to its end.
    const double onScreen = range > 0 ? view * scroll / range : 0.0;
    // Example: charWidth 8, view 800, maxScroll 8000 and scroll 4000 give onScreen 400 and point
    // 4400.
    const double point = scroll + onScreen;
    int low = 0;
    int high = blocks_ - 1;
    // Finds the last block whose estimated start is at or before point. Rounding the midpoint up
    // lets low move forward without looping.
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (estimatedStart(mid) <= point)
            low = mid;
        else
            high = mid - 1;
    }
    anchor_ = low;
    const double width = widthOf_(anchor_);
    // The point's offset inside the block's estimated width is scaled to the block's real width. A
    // block estimated from 4000 to 5600 but really 1200 wide puts point 4400 at 400 * 1200 / 1600
    // = 300 into the block, so its edge is at 400 - 300 = 100.
    anchorEdge_ = onScreen - (point - estimatedStart(anchor_)) * width / estimatedWidth(anchor_);
}

double SidewaysRow::estimatedWidth(int block) const
{
    // The width is at least one character, so the constructor's scaling never divides by zero for
    // an empty block.
    return std::max(geometry_.charWidth, (startOf_(block + 1) - startOf_(block)) * geometry_.charWidth);
}

double SidewaysRow::edgeOf(int block) const
{
    const double view = geometry_.viewWidth;
    double edge = anchorEdge_;
    if (block >= anchor_) {
        for (int k = anchor_; k < block; ++k) {
            // Beyond three view widths ahead, or two behind, the rest of the distance is taken
            // from estimates.
            if (edge > 3 * view)
                return edge + estimatedStart(block) - estimatedStart(k);
            edge += widthOf_(k);
        }
    } else {
        for (int k = anchor_ - 1; k >= block; --k) {
            if (edge < -2 * view)
                return edge - (estimatedStart(k + 1) - estimatedStart(block));
            edge -= widthOf_(k);
        }
    }
    return edge;
}

std::vector<int> SidewaysRow::visibleBlocks() const
{
    const double view = geometry_.viewWidth;
    int first = anchor_;
    double edge = anchorEdge_;
    while (first > 0 && edge > 0) {
        --first;
        edge -= widthOf_(first);
    }
    std::vector<int> shown;
    for (int k = first; k < blocks_ && edge < view; ++k) {
        const double width = widthOf_(k);
        if (edge + width >= 0)
            shown.push_back(k);
        edge += width;
    }
    return shown;
}

int SidewaysRow::blockAt(double x) const
{
    const double view = geometry_.viewWidth;
    int k = anchor_;
    double edge = anchorEdge_;
    while (k > 0 && x < edge && edge > -2 * view) {
        --k;
        edge -= widthOf_(k);
    }
    while (k + 1 < blocks_ && edge < 3 * view) {
        const double width = widthOf_(k);
        if (x < edge + width)
            break;
        edge += width;
        ++k;
    }
    return k;
}

double SidewaysRow::scrollToShow(int block, double offset) const
{
    block = std::clamp(block, 0, blocks_ - 1);
    const double width = widthOf_(block);
    const double point = estimatedStart(block) + (width > 0 ? std::clamp(offset, 0.0, width) * estimatedWidth(block) / width : 0.0);
    const double range = std::max(0.0, geometry_.maxScroll);
    if (range <= 0)
        return 0;
    // scroll + view * scroll / range == point
    return std::clamp(point * range / (range + geometry_.viewWidth), 0.0, range);
}

} // namespace zelmora
