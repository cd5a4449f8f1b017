// The text view's lines too long to lay out whole: without word wrap one row
// scrolled sideways (SidewaysRow), with word wrap rows found from character
// advances (RowBreaker), each laid out by itself when it shows.

#include "TextView.h"

#include "TextViewLayout.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace zelmora {

using namespace textview;

bool TextView::isWrappedLongLine(int block) const
{
    // A long line, as the index marks it, is split into rows only with wrap on; without wrap it
    // becomes a sideways row.
    return wrap_ && index_.isLongLine(index_.block(block).line);
}

int TextView::unitOf(int block) const
{
    // A wrapped long line spans several index blocks but is handled as one unit, named by its
    // first block; any other block is a unit of its own.
    return isWrappedLongLine(block) ? index_.firstBlockOfLine(index_.block(block).line) : block;
}

int TextView::nextUnit(int block) const
{
    if (!isWrappedLongLine(block))
        return block + 1;
    const int line = index_.block(block).line;
    // Jumps past every block of the line; a line whose first block is 10 and that has 4 blocks
    // gives 14.
    return index_.firstBlockOfLine(line) + index_.blocksOfLine(line);
}

int TextView::previousUnit(int block) const
{
    return block <= 0 ? 0 : unitOf(block - 1);
}

double TextView::characterAdvance(char16_t c) const
{
    // Low surrogates, the zero-width joiner and non-joiner, and combining marks take no room. A
    // high surrogate stands for its pair with one character width.
    if (QChar::isLowSurrogate(c) || c == 0x200C || c == 0x200D || QChar::isMark(c))
        return 0;
    if (QChar::isHighSurrogate(c))
        return charWidth_;
    // Other advances are measured once and kept in a table with one entry per UTF-16 unit, where
    // -1 means not yet measured.
    if (advances_.empty())
        advances_.assign(0x10000, -1.0f);
    float& advance = advances_[c];
    if (advance < 0) {
        // Separators are measured as the spaces DisplayTextOf shows them as.
        const QChar shown = c == QChar::LineSeparator || c == QChar::ParagraphSeparator ? QChar(u' ') : QChar(c);
        advance = static_cast<float>(QFontMetricsF(font()).horizontalAdvance(shown));
    }
    return advance;
}

void TextView::breakLongLines()
{
    // Old rows are dropped first, so with wrap off no line keeps rows.
    wrappedRows_.clear();
    if (!wrap_)
        return;
    RowBreakMetrics metrics;
    metrics.tabWidth = 8 * charWidth_;
    metrics.advance = [this](char16_t c) { return characterAdvance(c); };
    if (advances_.empty())
        advances_.assign(0x10000, -1.0f);
    // known points into the same cache that the advance function fills.
    metrics.known = advances_.data();
    // Joined letters are narrower than the same letters alone: a few samples
    // of the long lines, laid out by the text engine, tell by how much, and
    // the widest of them counts. Two characters' room is kept free at the end
    // of a row for what the samples did not see.
    std::vector<int> lines;
    index_.forEachLongLine([&](int line) { lines.push_back(line); });
    if (lines.empty())
        return;
    double ratio = 0;
    constexpr int Samples = 3;
    constexpr int SampleLength = 512;
    for (int i = 0; i < Samples; ++i) {
        // Samples come from the first long line and from evenly spaced ones, and each sample is
        // taken from the start, middle or end of its line. A line of 10000 characters gives pieces
        // starting 0, 4744 and 9488 past the line's start.
        const int line = lines[lines.size() * static_cast<std::size_t>(i) / Samples];
        const int length = index_.lineEnd(line) - index_.lineStart(line);
        const int from = index_.lineStart(line) + (length - SampleLength) * i / std::max(1, Samples - 1);
        const int to = std::min(from + SampleLength, index_.lineEnd(line));
        double estimated = 0;
        for (int p = from; p < to; ++p)
            estimated += text().at(p) == u'\t' ? metrics.tabWidth : characterAdvance(text().at(p).unicode());
        // A piece with no width gives no ratio.
        if (estimated <= 0)
            continue;
        QTextLayout sample(DisplayTextOf(text().mid(from, to - from)), font(), viewport());
        QTextOption option;
        option.setTextDirection(rtl_ ? Qt::RightToLeft : Qt::LeftToRight);
        option.setTabStopDistance(metrics.tabWidth);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        sample.setTextOption(option);
        sample.beginLayout();
        QTextLine row = sample.createLine();
        row.setLineWidth(UnwrappedLineWidth);
        sample.endLayout();
        // The layout's width over the summed advances tells how much joining shrinks the text, and
        // the largest ratio is kept.
        ratio = std::max(ratio, row.naturalTextWidth() / estimated);
    }
    // The ratio is held to 0.25..1, and is 1 when no sample gave one.
    ratio = ratio > 0 ? std::clamp(ratio, 0.25, 1.0) : 1.0;
    // The row width is the wrap width less two characters, divided by the ratio. For 800 px, 8 px
    // characters and a ratio of 0.8 this is (800 - 16) / 0.8 = 980.
    metrics.width = std::max(charWidth_, wrapWidth() - 2 * charWidth_) / ratio;
    for (int line : lines)
        wrappedRows_[line] = BreakIntoRows(text(), index_.lineStart(line), index_.lineEnd(line), metrics);
}

const std::vector<int>& TextView::rowStartsOf(int line) const
{
    // A line with no rows reads as a single row starting at 0.
    static const std::vector<int> none{0};
    const auto it = wrappedRows_.find(line);
    return it != wrappedRows_.end() ? it->second : none;
}

int TextView::rowEndOf(int line, int row) const
{
    const std::vector<int>& starts = rowStartsOf(line);
    // A row ends where the next one begins; the last row ends at the line's end.
    return row + 1 < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(row) + 1] : index_.lineEnd(line);
}

QTextLayout* TextView::rowLayoutFor(int line, int row) const
{
    const std::vector<int>& starts = rowStartsOf(line);
    // An out-of-range row is taken as the nearest existing one.
    row = std::clamp(row, 0, static_cast<int>(starts.size()) - 1);
    const int start = starts[static_cast<std::size_t>(row)];
    // Row layouts are cached by the row's start position in the text.
    const auto found = rowLayouts_.find(start);
    if (found != rowLayouts_.end())
        return found->second.get();
    const int end = rowEndOf(line, row);
    // A right-to-left row ends at the view's right edge.
    auto layout = oneLineLayout(start, end, rtl_, rtl_);
    QTextLayout* result = layout.get();
    rowLayouts_.emplace(start, std::move(layout));
    return result;
}

// Lays out start..end as a single unwrapped line whose baseline sits at baseline_. alignRight
// moves the line so its end meets the wrap width, but never left of 0.
std::unique_ptr<QTextLayout> TextView::oneLineLayout(int start, int end, bool rightToLeft, bool alignRight) const
{
    auto layout = std::make_unique<QTextLayout>(DisplayTextOf(text().mid(start, end - start)), font(), viewport());
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignAbsolute | Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(8 * charWidth_);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    if (textLine.isValid()) {
        textLine.setLineWidth(UnwrappedLineWidth);
        const double x = alignRight ? std::max(0.0, wrapWidth() - textLine.naturalTextWidth()) : 0.0;
        textLine.setPosition(QPointF(x, baseline_ - textLine.ascent()));
    }
    layout->endLayout();
    return layout;
}

bool TextView::isSidewaysRow(int block) const
{
    return !wrap_ && index_.isLongLine(index_.block(block).line);
}

const ReadingOrder& TextView::readingOrderOf(int line) const
{
    const auto found = readingOrders_.find(line);
    if (found != readingOrders_.end())
        return found->second;
    return readingOrders_
        .emplace(line, ReadingOrder(text(), index_.lineStart(line), index_.lineEnd(line), rtl_,
                                    TextLineIndex::BlockTarget))
        .first->second;
}

QTextLayout* TextView::pieceLayoutFor(int line, int piece) const
{
    // Piece layouts are cached by the piece's start position.
    const ReadingPiece& p = readingOrderOf(line).piece(piece);
    const auto found = pieceLayouts_.find(p.start);
    if (found != pieceLayouts_.end())
        return found->second.get();
    // A piece of a run against the view's reading order is read in the run's
    // own direction; the order of the pieces does the rest (see ReadingOrder).
    auto layout = oneLineLayout(p.start, p.end, rtl_ != p.against, false);
    QTextLayout* result = layout.get();
    pieceLayouts_.emplace(p.start, std::move(layout));
    return result;
}

double TextView::pieceWidth(int line, int piece) const
{
    const QTextLayout* layout = pieceLayoutFor(line, piece);
    return layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0.0;
}

SidewaysRow TextView::sidewaysRowOf(int line) const
{
    const ReadingOrder& order = readingOrderOf(line);
    const QScrollBar* horizontal = horizontalScrollBar();
    SidewaysRow::Geometry geometry;
    geometry.charWidth = charWidth_;
    geometry.viewWidth = wrapWidth();
    geometry.maxScroll = horizontal->maximum();
    // In right-to-left text the scroll value is mirrored, so geometry.scroll counts from the start
    // of the line.
    geometry.scroll = rtl_ ? horizontal->maximum() - horizontal->value() : horizontal->value();
    return SidewaysRow(
        order.count(), [&order](int k) { return order.charsBefore(k); },
        [this, line](int k) { return pieceWidth(line, k); }, geometry);
}

double TextView::pieceScreenX(const SidewaysRow& row, int line, int piece) const
{
    const double edge = row.edgeOf(piece);
    // In right-to-left text the piece is placed by measuring its edge from the right of the wrap
    // width.
    return HorizontalMargin + (rtl_ ? wrapWidth() - edge - pieceWidth(line, piece) : edge);
}

double TextView::sidewaysCaretScreenX(int pos) const
{
    const int line = index_.lineOfPosition(pos);
    const int piece = readingOrderOf(line).pieceOf(pos);
    const ReadingPiece& p = readingOrderOf(line).piece(piece);
    const QTextLayout* layout = pieceLayoutFor(line, piece);
    const double x = pieceScreenX(sidewaysRowOf(line), line, piece);
    // The caret's offset inside its piece is clamped to the piece's span before it is turned into
    // x.
    return layout->lineCount() > 0 ? x + layout->lineAt(0).cursorToX(std::clamp(pos - p.start, 0, p.end - p.start)) : x;
}

double TextView::blockScreenX(int block, const QTextLayout* layout) const
{
    // On-screen x is the margin, minus the horizontal scroll, plus the block's origin.
    return HorizontalMargin - horizontalScrollBar()->value() + blockOriginX(block, layout);
}

} // namespace zelmora
