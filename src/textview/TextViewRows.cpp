// The text view's rows: laying out blocks, the rows of long and wrapped
// lines, scrolling, and where a position lies on screen and back.

#include "TextView.h"

#include "TextViewLayout.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zelmora {

using namespace textview;

namespace {

// Cached layouts beyond these are dropped after a paint (except the visible ones).
constexpr long long MaxCachedChars = 256 * 1024;

} // namespace

// ---------------------------------------------------------------- layout

void TextView::updateMetrics()
{
    // Recomputes charWidth_, baseline_ and rowHeight_ from the current font. The average width is
    // held at 1 or more, so tab stops, widths and scroll steps derived from it never collapse to
    // zero.
    const QFontMetricsF metrics(font());
    charWidth_ = std::max(1.0, metrics.averageCharWidth());
    advances_.clear();
    // Fallback fonts (Arabic in a Latin face) can be taller than the face:
    // measure a mixed sample so that every row has room for both.
    QTextLayout sample(QStringLiteral("Xg\u0639\u0631\u0628\u064A\u0651"), font(), viewport());
    // The sample gets one line with the unwrapped width, so it never breaks and its ascent and
    // descent cover the whole sample.
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLineWidth(UnwrappedLineWidth);
    sample.endLayout();
    // Every row puts its baseline at the same height, so a row that mixes
    // faces is as tall as one that does not.
    baseline_ = std::ceil(std::max(metrics.ascent(), line.ascent()));
    const double descent = std::max(metrics.descent(), line.descent());
    // A row is the larger of the font's line spacing and the baseline plus the deeper descent,
    // rounded up and at least 1. For example, spacing 16.2 with baseline 13 and descent 4.1 gives
    // 17.1, so rows are 18 pixels tall.
    rowHeight_ = std::max(1, static_cast<int>(std::ceil(std::max(metrics.lineSpacing(), baseline_ + descent))));
}

void TextView::relayout()
{
    // Cached layouts were built for the old width and options, so they are dropped before anything
    // reads them. The row model is rebuilt after the long lines are broken, because its callback
    // counts a line's rows through rowStartsOf. Scroll ranges come last, because virtualRow reads
    // that model.
    dropLayouts();
    lastWrapWidth_ = wrapWidth();
    breakLongLines();
    rows_.reset(&index_, wrap_, charWidth_, wrapWidth(), [this](int line) {
        return static_cast<int>(rowStartsOf(line).size());
    });
    updateScrollRanges();
    requestUpdate();
}

void TextView::dropLayouts()
{
    // All three layout caches go together, and the character count that pruneLayouts compares with
    // MaxCachedChars starts again from zero.
    layouts_.clear();
    rowLayouts_.clear();
    pieceLayouts_.clear();
    layoutChars_ = 0;
}

void TextView::pruneLayouts(int firstKept, int lastKept) const
{
    // Nothing is pruned while both limits hold. Once either is exceeded, every block layout
    // outside firstKept..lastKept is erased, however far over the limit the cache is. The row and
    // piece caches are not touched here.
    if (layoutChars_ <= MaxCachedChars && layouts_.size() <= MaxCachedLayouts)
        return;
    for (auto it = layouts_.begin(); it != layouts_.end();) {
        if (it->first < firstKept || it->first > lastKept) {
            // Keeps layoutChars_ in step with the layouts that remain.
            layoutChars_ -= it->second->text().size();
            it = layouts_.erase(it);
        } else {
            ++it;
        }
    }
}

QTextLayout* TextView::layoutFor(int block) const
{
    // A cached layout is returned as is. The cache owns it, so the pointer lasts until dropLayouts
    // or pruneLayouts removes the entry.
    const auto found = layouts_.find(block);
    if (found != layouts_.end())
        return found->second.get();

    const TextLineIndex::Block b = index_.block(block);
    auto layout = std::make_unique<QTextLayout>(DisplayTextOf(text().mid(b.start, b.end - b.start)), font(),
                                                viewport());
    QTextOption option;
    // Each paragraph's direction comes from the view's reading order, not
    // from its content or the window's layout direction: the user chooses
    // how the converted text reads.
    option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
    // The view places each line itself, right-to-left ones against the right edge.
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
    // When wrapping, a word wider than the row is broken anywhere rather than overflowing.
    option.setWrapMode(wrap_ ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Tab stops fall every eight average character widths.
    option.setTabStopDistance(8 * charWidth_);
    // Trailing spaces count in a line's width; without them a click on a
    // right-to-left line lands a pixel or two away from where the caret is drawn.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    const double width = wrap_ ? wrapWidth() : UnwrappedLineWidth;
    // Lines are created until the block's text is used up. Row i is placed so that its baseline
    // lands at i * rowHeight_ + baseline_, whatever its own ascent. For example, with rowHeight_
    // 18, baseline_ 13 and ascent 12, row 2 sits at y 37 and its baseline at 49.
    for (int row = 0;; ++row) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // A wrapped right-to-left line is pushed right by its spare width; a width of 500 and
        // natural width of 320 give x 180. Unwrapped lines stay at 0 and blockOriginX places them.
        const double x = wrap_ && rtl_ ? std::max(0.0, width - line.naturalTextWidth()) : 0.0;
        line.setPosition(QPointF(x, row * rowHeight_ + baseline_ - line.ascent()));
    }
    layout->endLayout();
    // A line in several blocks keeps its estimated width (see SidewaysRow).
    if (!wrap_ && layout->lineCount() > 0 && b.lastOfLine && b.start == index_.lineStart(b.line)) {
        const double natural = layout->lineAt(0).naturalTextWidth();
        if (natural > measuredWidth_ && natural > index_.longestLineLength() * charWidth_) {
            measuredWidth_ = natural;
            widthGrew_ = true;
        }
    }
    // The count is of the block's source characters.
    layoutChars_ += b.end - b.start;
    QTextLayout* result = layout.get();
    layouts_.emplace(block, std::move(layout));
    return result;
}

int TextView::rowsIn(int block) const
{
    // Unwrapped, every block is one row. Wrapped, a long line's rows come from its row starts, and
    // any other block has as many rows as its layout has lines, with at least one for an empty
    // block.
    if (!wrap_)
        return 1;
    if (isWrappedLongLine(block))
        return static_cast<int>(rowStartsOf(index_.block(block).line).size());
    return std::max(1, layoutFor(block)->lineCount());
}

// Moves by a signed number of rows and stops at the first or last row instead of failing. Wrapped,
// it walks units while tracking the row inside each one. For example, from sub 1 of a 3-row unit,
// +4 uses the one row left, moves to the next unit with 2 rows still to go, and ends at sub 2
// there.
TextView::RowPos TextView::advance(RowPos pos, int rows) const
{
    const int blocks = index_.blockCount();
    if (!wrap_) {
        // Summing in long long keeps a large rows value from overflowing before the clamp.
        const long long line = static_cast<long long>(index_.block(pos.block).line) + rows;
        return RowPos{index_.firstBlockOfLine(ClampToInt(line, 0, lineCount() - 1)), 0};
    }
    while (rows > 0) {
        const int room = rowsIn(pos.block) - 1 - pos.sub;
        if (rows <= room) {
            pos.sub += rows;
            break;
        }
        // At the last unit the walk ends on its last row.
        if (nextUnit(pos.block) >= blocks) {
            pos.sub += room;
            break;
        }
        rows -= room + 1;
        pos.block = nextUnit(pos.block);
        pos.sub = 0;
    }
    while (rows < 0) {
        if (-rows <= pos.sub) {
            pos.sub += rows;
            break;
        }
        // At block 0 the walk ends on its first row.
        if (pos.block == 0) {
            pos.sub = 0;
            break;
        }
        rows += pos.sub + 1;
        pos.block = previousUnit(pos.block);
        pos.sub = rowsIn(pos.block) - 1;
    }
    return pos;
}

// Maps a text position to its block and row within that block.
TextView::RowPos TextView::rowOfPosition(int pos) const
{
    if (!wrap_)
        return RowPos{index_.firstBlockOfLine(index_.lineOfPosition(pos)), 0};
    const int block = index_.blockOfPosition(pos);
    const TextLineIndex::Block b = index_.block(block);
    if (isWrappedLongLine(block)) {
        const std::vector<int>& starts = rowStartsOf(b.line);
        // upper_bound finds the first row start past pos, and the row is the one before it. With
        // starts {100, 180, 260}, position 200 is in row 1, and so is 180, because a position that
        // starts a row belongs to that row.
        const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
        return RowPos{index_.firstBlockOfLine(b.line), std::max(0, static_cast<int>(it - starts.begin()) - 1)};
    }
    const QTextLayout* layout = layoutFor(block);
    const QTextLine line = layout->lineForTextPosition(std::clamp(pos - b.start, 0, b.end - b.start));
    // A position that no layout line claims is put on the block's last line.
    return RowPos{block, line.isValid() ? line.lineNumber() : layout->lineCount() - 1};
}

int TextView::virtualRow(RowPos pos) const
{
    // The result is the absolute row used as the vertical scroll bar's value. Unwrapped, it is the
    // line number.
    if (!wrap_)
        return index_.block(pos.block).line;
    return rows_.rowOfBlock(pos.block) + std::min(pos.sub, rows_.rowsOf(pos.block) - 1);
}

TextView::RowPos TextView::rowFromVirtual(int row) const
{
    if (!wrap_)
        return RowPos{index_.firstBlockOfLine(std::clamp(row, 0, lineCount() - 1)), 0};
    // Inverse of virtualRow. The row inside the block is clamped between 0 and the block's last
    // row.
    const int block = rows_.blockOfRow(row);
    const int sub = std::max(0, row - rows_.rowOfBlock(block));
    return RowPos{block, std::min(sub, rowsIn(block) - 1)};
}

int TextView::visibleRows() const
{
    // Counts only whole rows below the top margin, with at least 1. For example, a height of 400,
    // a margin of 4 and rows of 18 give 22.
    return std::max(1, (viewport()->height() - TopMargin) / rowHeight_);
}

double TextView::wrapWidth() const
{
    // The viewport width less both side margins, but never narrower than one character.
    return std::max(charWidth_, static_cast<double>(viewport()->width() - 2 * HorizontalMargin));
}

double TextView::contentWidth() const
{
    if (wrap_)
        return wrapWidth();
    // Unwrapped, this takes the widest of the viewport width, the estimated longest line and the
    // measured width. Each width adds one character of room for a caret at the line's end.
    return std::max({wrapWidth(), index_.longestLineLength() * charWidth_ + charWidth_, measuredWidth_ + charWidth_});
}

double TextView::blockOriginX(int /*block*/, const QTextLayout* layout) const
{
    // Only unwrapped right-to-left lines move. They are right-aligned against the content width,
    // so a content width of 900 and a line of 300 give an origin of 600.
    if (!rtl_ || wrap_ || layout->lineCount() == 0)
        return 0;
    return contentWidth() - layout->lineAt(0).naturalTextWidth();
}

void TextView::updateScrollRanges()
{
    const int rows = visibleRows();
    const int blocks = index_.blockCount();
    if (!wrap_) {
        // maxTop_ is the top row that puts the last row at the bottom of the viewport.
        maxTop_ = RowPos{index_.firstBlockOfLine(std::max(0, lineCount() - rows)), 0};
    } else {
        const int last = unitOf(blocks - 1);
        const RowPos end{last, rowsIn(last) - 1};
        maxTop_ = advance(end, -(rows - 1));
    }
    // The current top is pulled back if the content shrank below it.
    top_ = std::min(top_, maxTop_);

    // syncingScrollBar_ is true only while the view itself sets the vertical bar.
    syncingScrollBar_ = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, virtualRow(maxTop_));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    vertical->setValue(virtualRow(top_));
    syncingScrollBar_ = false;

    QScrollBar* horizontal = horizontalScrollBar();
    // The horizontal bar sends no signals while its range and value are reset.
    const QSignalBlocker blocker(horizontal);
    const int oldMax = horizontal->maximum();
    const int oldValue = horizontal->value();
    // Wrapping needs no horizontal scrolling, so its range is 0.
    const int newMax = wrap_ ? 0 : static_cast<int>(std::ceil(contentWidth() - wrapWidth()));
    horizontal->setRange(0, std::max(0, newMax));
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setSingleStep(std::max(1, static_cast<int>(2 * charWidth_)));
    // Right-to-left lines hang from the right edge: keep the distance to it.
    horizontal->setValue(rtl_ ? horizontal->maximum() - (oldMax - oldValue) : oldValue);
}

void TextView::setTop(RowPos top)
{
    // The top is normalised to the start of its line when unwrapped, or to the start of its unit
    // when wrapped. It is then clamped between the first row and maxTop_ before the bar follows
    // it.
    if (!wrap_)
        top = RowPos{index_.firstBlockOfLine(index_.block(top.block).line), 0};
    else if (const int unit = unitOf(top.block); unit != top.block)
        top = RowPos{unit, 0};
    top = std::clamp(top, RowPos{}, maxTop_);
    top_ = top;
    syncingScrollBar_ = true;
    verticalScrollBar()->setValue(virtualRow(top_));
    syncingScrollBar_ = false;
    requestUpdate();
}

void TextView::scrollContentsBy(int, int)
{
    // The deltas are ignored: painting reads top_ and the scroll bar values, so a repaint is
    // enough.
    requestUpdate();
}

// ---------------------------------------------------------------- geometry

int TextView::positionInRow(RowPos row, double x) const
{
    // x is in content coordinates, with the margin removed and the horizontal scroll added, as
    // positionAt computes it. Sideways rows, wrapped long lines and ordinary blocks are each
    // handled in their own way.
    if (isSidewaysRow(row.block)) {
        const int line = index_.block(row.block).line;
        const double screen = x - horizontalScrollBar()->value();
        // The sideways estimate works in reading distance, so the screen x is mirrored from the
        // row's width for right-to-left text.
        const double reading = rtl_ ? wrapWidth() - screen : screen;
        const SidewaysRow sideways = sidewaysRowOf(line);
        const int piece = sideways.blockAt(reading);
        const ReadingPiece& p = readingOrderOf(line).piece(piece);
        const QTextLayout* layout = pieceLayoutFor(line, piece);
        if (layout->lineCount() == 0)
            return p.start;
        const double left = pieceScreenX(sideways, line, piece);
        // The x is taken relative to the piece's left edge, and the offset is kept inside the
        // piece.
        const int offset = layout->lineAt(0).xToCursor(ToLayoutX(screen + HorizontalMargin - left));
        return p.start + std::clamp(offset, 0, p.end - p.start);
    }
    if (isWrappedLongLine(row.block)) {
        const int line = index_.block(row.block).line;
        const QTextLayout* layout = rowLayoutFor(line, row.sub);
        // The row index is clamped before it indexes the row starts.
        const int start = rowStartsOf(line)[static_cast<std::size_t>(std::clamp(row.sub, 0, rowsIn(row.block) - 1))];
        const int length = rowEndOf(line, row.sub) - start;
        const int offset = std::clamp(layout->lineCount() > 0 ? layout->lineAt(0).xToCursor(ToLayoutX(x)) : 0, 0, length);
        // The end of a row that is not the line's last is where the next row
        // begins: stay on this row, as End does.
        if (offset == length && length > 0 && row.sub + 1 < rowsIn(row.block))
            return start + layout->previousCursorPosition(length);
        return start + offset;
    }
    const TextLineIndex::Block b = index_.block(row.block);
    const QTextLayout* layout = layoutFor(row.block);
    const QTextLine line = layout->lineAt(std::min(row.sub, layout->lineCount() - 1));
    // Subtracting the block's origin lets right-to-left unwrapped lines, which are shifted right,
    // be hit where they are drawn.
    const int offset = line.xToCursor(ToLayoutX(x - blockOriginX(row.block, layout)));
    return b.start + std::clamp(offset, 0, b.end - b.start);
}

int TextView::positionAt(QPoint point) const
{
    const int dy = point.y() - TopMargin;
    // Rows above the text area round toward minus infinity. With rows of 18, dy = -1 is row -1,
    // not 0.
    const int rows = dy >= 0 ? dy / rowHeight_ : -((-dy + rowHeight_ - 1) / rowHeight_);
    const RowPos row = advance(top_, rows);
    const double x = point.x() - HorizontalMargin + horizontalScrollBar()->value();
    return positionInRow(row, x);
}

QRect TextView::positionRect(int pos) const
{
    pos = std::clamp(pos, 0, index_.length());
    const RowPos target = rowOfPosition(pos);
    RowPos row = top_;
    // The extra row covers a partly visible last row. The walk stops early when advance can no
    // longer move.
    const int rows = visibleRows() + 1;
    for (int i = 0; i < rows; ++i) {
        if (row == target) {
            // caretX is in content coordinates; adding the margin and subtracting the scroll turns
            // it into viewport x. The rectangle is 1 pixel wide and one row tall. An empty QRect
            // means the position is off screen.
            const double x = HorizontalMargin - horizontalScrollBar()->value() + caretX(pos);
            return QRect(static_cast<int>(std::floor(x)), TopMargin + i * rowHeight_, 1, rowHeight_);
        }
        const RowPos next = advance(row, 1);
        if (next == row)
            break;
        row = next;
    }
    return QRect();
}

// Returns the caret's x in content coordinates, the same space positionInRow takes.
double TextView::caretX(int pos) const
{
    const RowPos row = rowOfPosition(pos);
    const int block = index_.blockOfPosition(pos);
    if (isWrappedLongLine(block)) {
        const int line = index_.block(block).line;
        const QTextLayout* layout = rowLayoutFor(line, row.sub);
        const int start = rowStartsOf(line)[static_cast<std::size_t>(row.sub)];
        return layout->lineCount() > 0
                   ? layout->lineAt(0).cursorToX(std::clamp(pos - start, 0, rowEndOf(line, row.sub) - start))
                   : 0.0;
    }
    if (isSidewaysRow(block))
        return sidewaysCaretScreenX(pos) - HorizontalMargin + horizontalScrollBar()->value();
    const TextLineIndex::Block b = index_.block(block);
    const QTextLayout* layout = layoutFor(block);
    // An unwrapped block always uses its first layout line.
    const QTextLine line = layout->lineAt(std::min(wrap_ ? row.sub : 0, layout->lineCount() - 1));
    // The block's screen origin is turned back into content x, so the two paths agree.
    const double origin = blockScreenX(block, layout) - HorizontalMargin + horizontalScrollBar()->value();
    return origin + line.cursorToX(std::clamp(pos - b.start, 0, b.end - b.start));
}

// The vertical direction is settled first: a caret above the top becomes the top, and one below
// the last visible row becomes that last row. Only unwrapped text then scrolls sideways.
void TextView::ensureCaretVisible()
{
    const RowPos caret = rowOfPosition(caret_);
    const int rows = visibleRows();
    if (caret < top_) {
        setTop(caret);
    } else if (caret > advance(top_, rows - 1)) {
        setTop(advance(caret, -(rows - 1)));
    }
    if (wrap_)
        return;
    QScrollBar* horizontal = horizontalScrollBar();
    const double x = caretX(caret_);
    const double width = wrapWidth();
    const double left = horizontal->value();
    // The caret counts as visible anywhere from left to left + width - 1.
    if (x >= left && x <= left + width - 1)
        return;
    const int block = index_.blockOfPosition(caret_);
    if (isSidewaysRow(block)) {
        // Scroll the estimated range so that the caret's piece is the anchor.
        const int line = index_.lineOfPosition(caret_);
        const int piece = readingOrderOf(line).pieceOf(caret_);
        const ReadingPiece& p = readingOrderOf(line).piece(piece);
        const QTextLayout* layout = pieceLayoutFor(line, piece);
        const double cursor = layout->lineAt(0).cursorToX(std::clamp(caret_ - p.start, 0, p.end - p.start));
        const double reading = rtl_ ? pieceWidth(line, piece) - cursor : cursor;
        const double scroll = sidewaysRowOf(line).scrollToShow(piece, reading);
        // Right-to-left scroll values are mirrored against the bar's maximum, as in
        // updateScrollRanges.
        horizontal->setValue(static_cast<int>(std::lround(rtl_ ? horizontal->maximum() - scroll : scroll)));
    } else if (x < left) {
        // The caret lands a third of the width from the left edge. For example, caret x 100 with
        // width 600 gives max(0, -100) = 0.
        horizontal->setValue(static_cast<int>(std::max(0.0, x - width / 3)));
    } else {
        // The caret lands two thirds across. For example, caret x 1000 with width 600 gives a
        // value of 600, putting the caret at 400.
        horizontal->setValue(static_cast<int>(x - width * 2 / 3));
    }
}

} // namespace zelmora
