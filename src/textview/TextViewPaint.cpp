// Painting the text view: the rows on screen, the selection and the caret.

#include "TextView.h"

#include "TextViewLayout.h"

#include <QGlyphRun>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zelmora {

using namespace textview;

// ---------------------------------------------------------------- painting

// Draws a block whose characters from .. from + length are selected: the
// highlight first, the whole text over it, then the selected glyphs again in
// the highlight's text colour inside the highlight. No glyph is cut at the
// highlight's edge: what reaches past it (the tail of a final Arabic letter)
// shows in the text colour.
void TextView::drawSelection(QPainter& painter, const QTextLayout& layout, QPointF origin, int from, int length) const
{
    const QPalette& pal = palette();
    const QList<QGlyphRun> runs = layout.glyphRuns(from, length);
    QPainterPath highlight;
    for (const QGlyphRun& run : runs) {
        const QList<QPointF> positions = run.positions();
        if (positions.isEmpty())
            continue;
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        // Each glyph's position and its position plus advance widen the span through min and max,
        // so the span is right whichever way the run goes.
        double left = positions.first().x();
        double right = left;
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const double x = positions[i].x();
            const double advance = i < advances.size() ? advances[i].x() : 0;
            left = std::min({left, x, x + advance});
            right = std::max({right, x, x + advance});
        }
        // The run's row comes from its baseline. With rowHeight_ 20 and baseline_ 15, a run at y
        // 55 gives (55 - 15) / 20 = 2, which is row 2.
        const int row = std::max(0, static_cast<int>(std::floor((positions.first().y() - baseline_) / rowHeight_ + 0.5)));
        highlight.addRect(QRectF(origin.x() + left, origin.y() + row * rowHeight_, right - left, rowHeight_));
    }
    // Winding fill keeps overlapping rectangles filled instead of letting them cancel out.
    highlight.setFillRule(Qt::WindingFill);
    painter.fillPath(highlight, pal.brush(QPalette::Active, QPalette::Highlight));
    layout.draw(&painter, origin);

    // The clip is undone afterwards so later drawing is not confined to the highlight.
    painter.save();
    painter.setClipPath(highlight, Qt::IntersectClip);
    painter.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
    for (const QGlyphRun& run : runs)
        painter.drawGlyphRun(origin, run);
    painter.restore();
}

void TextView::drawPiece(QPainter& painter, QTextLayout& layout, QPointF origin, int start, int end, bool endsLine,
                         bool caretHere, const QRect& exposed) const
{
    // The selection looks the same with and without the focus.
    const QBrush highlight = palette().brush(QPalette::Active, QPalette::Highlight);
    const int selFrom = selStart();
    const int selTo = selFrom + selLength();

    // A selected line break shows as a narrow mark after the line.
    if (endsLine && selFrom <= end && selTo > end) {
        // Drawn when the selection covers the line break at end. The mark sits at end's x in the
        // last row, and to its left in right-to-left text.
        const int lastRow = layout.lineCount() - 1;
        const QTextLine last = layout.lineAt(lastRow);
        const double markWidth = std::max(2.0, charWidth_ / 2);
        const double x = origin.x() + last.cursorToX(end - start);
        const double edge = rtl_ ? x - markWidth : x;
        painter.fillRect(QRectF(edge, origin.y() + lastRow * rowHeight_, markWidth, rowHeight_), highlight);
    }
    // The selection path is taken only when the selection overlaps this piece; otherwise the
    // layout draws just the exposed rectangle.
    if (selFrom < end && selTo > start) {
        const int from = std::max(selFrom, start);
        const int to = std::min(selTo, end);
        drawSelection(painter, layout, origin, from - start, to - from);
    } else {
        layout.draw(&painter, origin, {}, QRectF(exposed));
    }
    // The caret is drawn one pixel wide, only with focus and while the blink shows it, at an
    // offset clamped into the piece.
    if (caretHere && hasFocus() && caretShown_)
        layout.drawCursor(&painter, origin, std::clamp(caret_ - start, 0, end - start), 1);
}

// Draws one block whose first row is at y.
void TextView::drawBlock(QPainter& painter, int block, double y, const QRect& exposed) const
{
    const TextLineIndex::Block b = index_.block(block);
    QTextLayout* layout = layoutFor(block);
    drawPiece(painter, *layout, QPointF(blockScreenX(block, layout), y), b.start, b.end,
              b.lastOfLine && b.line + 1 < lineCount(), block == index_.blockOfPosition(caret_), exposed);
}

void TextView::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(e->rect(), pal.brush(QPalette::Base));
    painter.setPen(pal.color(QPalette::Text));

    const int height = viewport()->height();
    const int blocks = index_.blockCount();
    // Painting starts inside the top unit: top_.sub of its rows lie above the view.
    double y = TopMargin - static_cast<double>(top_.sub) * rowHeight_;
    int block = top_.block;
    // Pieces drawn this time survive the trim of the piece cache below.
    std::vector<int> shownPieces;  // by start, of the lines shown sideways
    while (block < blocks && y < height) {
        // A sideways line takes one row. Only its visible pieces are drawn, and the loop then
        // jumps past all of the line's blocks.
        if (isSidewaysRow(block)) {
            const int line = index_.block(block).line;
            const ReadingOrder& order = readingOrderOf(line);
            const SidewaysRow row = sidewaysRowOf(line);
            // -1 when the caret is on another line, so no piece draws it.
            const int caretPiece = index_.lineOfPosition(caret_) == line ? order.pieceOf(caret_) : -1;
            const bool breakAfter = line + 1 < lineCount();
            for (int k : row.visibleBlocks()) {
                const ReadingPiece& p = order.piece(k);
                drawPiece(painter, *pieceLayoutFor(line, k), QPointF(pieceScreenX(row, line, k), y), p.start, p.end,
                          breakAfter && p.end == index_.lineEnd(line), k == caretPiece, e->rect());
                shownPieces.push_back(p.start);
            }
            block += index_.blocksOfLine(line);
            y += rowHeight_;
            continue;
        }
        if (isWrappedLongLine(block)) {
            // Only the rows on screen are laid out.
            const int line = index_.block(block).line;
            const int rows = static_cast<int>(rowStartsOf(line).size());
            const RowPos caret = rowOfPosition(caret_);
            // Rows above the view are skipped, starting from the row that holds TopMargin; y =
            // -45, rowHeight_ 20 and TopMargin 1 give floor(46 / 20) = 2.
            for (int row = std::max(0, static_cast<int>(std::floor((TopMargin - y) / rowHeight_)));
                 row < rows && y + row * rowHeight_ < height; ++row) {
                QTextLayout* layout = rowLayoutFor(line, row);
                const int start = rowStartsOf(line)[static_cast<std::size_t>(row)];
                drawPiece(painter, *layout, QPointF(HorizontalMargin, y + row * rowHeight_), start, rowEndOf(line, row),
                          row == rows - 1 && line + 1 < lineCount(), caret == RowPos{block, row}, e->rect());
            }
            y += static_cast<double>(rows) * rowHeight_;
            block = nextUnit(block);
            continue;
        }
        drawBlock(painter, block, y, e->rect());
        // A block whose layout has no lines still takes one row.
        y += static_cast<double>(std::max(1, layoutFor(block)->lineCount())) * rowHeight_;
        ++block;
    }
    // The range passed keeps a margin of 8 blocks on each side of those painted.
    pruneLayouts(top_.block - 8, block + 8);
    // Past the cap every row layout is dropped, while piece layouts keep the ones just shown.
    if (rowLayouts_.size() > MaxCachedLayouts)
        rowLayouts_.clear();
    if (pieceLayouts_.size() > MaxCachedLayouts) {
        for (auto it = pieceLayouts_.begin(); it != pieceLayouts_.end();) {
            if (std::find(shownPieces.begin(), shownPieces.end(), it->first) == shownPieces.end())
                it = pieceLayouts_.erase(it);
            else
                ++it;
        }
    }
    // Scroll ranges are updated by a queued call after the paint event rather than inside it.
    if (widthGrew_) {
        widthGrew_ = false;
        QMetaObject::invokeMethod(this, [this] { updateScrollRanges(); requestUpdate(); }, Qt::QueuedConnection);
    }
}

} // namespace zelmora
