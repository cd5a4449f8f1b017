/*
 * Maps the text view's display blocks to display rows and back. reset keeps the index and the wrap
 * flag, works out how many characters fit in a row, and walks every block once. On that walk it
 * records the running row total at the start of each group of GroupSize blocks, and the grand
 * total at the end. rowOfBlock and blockOfRow start from a recorded group total and add rowsOf for
 * the blocks of one group at most. The counts are cached, so reset has to run again whenever the
 * index is rebuilt or the widths change.
 */
#include "TextRowMap.h"

#include <algorithm>
#include <cmath>

namespace zelmora {

void TextRowMap::reset(const TextLineIndex* index, bool wrap, double charWidth, double wrapWidth,
                       const std::function<int(int line)>& longLineRows)
{
    index_ = index;
    wrap_ = wrap;
    groupStarts_.clear();
    longLineRows_.clear();
    const int blocks = index_->blockCount();
    if (!wrap_) {
        rowCount_ = index_->lineCount();  // a line is one row, however long
        return;
    }
    // A char width under 1 counts as 1, and the result is at least 1, so rowsOfLength never
    // divides by zero; e.g. 500 / 8 = 62.5 gives 62 per row.
    charsPerRow_ = std::max(1, static_cast<int>(std::floor(wrapWidth / std::max(1.0, charWidth))));
    groupStarts_.reserve(static_cast<std::size_t>(blocks / GroupSize + 2));
    int rows = 0;
    int block = 0;
    if (longLineRows)
        index_->forEachLongLine([&](int line) { longLineRows_[line] = std::max(1, longLineRows(line)); });
    index_->forEachBlockLength([&](int length, int line, int piece) {
        // The group total is pushed before this block's rows are added, so entry g holds the rows
        // before block g * GroupSize.
        if (block++ % GroupSize == 0)
            groupStarts_.push_back(rows);
        const auto it = longLineRows_.empty() ? longLineRows_.end() : longLineRows_.find(line);
        // Pieces after the first of an exactly counted line add nothing, matching rowsOf, which
        // gives them 0.
        if (it == longLineRows_.end())
            rows += rowsOfLength(length);
        else if (piece == 0)
            rows += it->second;
    });
    // This closing total is left out of blockOfRow's search.
    groupStarts_.push_back(rows);
    rowCount_ = rows;
}

int TextRowMap::rowsOfLength(int length) const
{
    // With 62 per row: length 0 or 62 is 1 row (an empty line still takes a row), and 63 is 2.
    return length <= charsPerRow_ ? 1 : (length + charsPerRow_ - 1) / charsPerRow_;
}

int TextRowMap::rowsOf(int block) const
{
    if (!wrap_)
        return 1;
    const TextLineIndex::Block b = index_->block(block);
    if (!longLineRows_.empty()) {
        // Only the block that starts at its line's start is the first block, and it holds all the
        // line's rows.
        if (const auto it = longLineRows_.find(b.line); it != longLineRows_.end())
            return b.start == index_->lineStart(b.line) ? it->second : 0;
    }
    return rowsOfLength(b.end - b.start);
}

int TextRowMap::rowOfBlock(int block) const
{
    if (!wrap_)
        return block;
    const int group = block / GroupSize;
    int row = groupStarts_[static_cast<std::size_t>(group)];
    for (int b = group * GroupSize; b < block; ++b)
        row += rowsOf(b);
    return row;
}

int TextRowMap::blockOfRow(int row) const
{
    const int blocks = index_->blockCount();
    if (!wrap_)
        return std::clamp(row, 0, blocks - 1);
    if (row <= 0)
        return 0;
    // groupStarts_ has one entry per group plus the total at the end.
    const auto it = std::upper_bound(groupStarts_.begin(), groupStarts_.end() - 1, row);
    const int group = std::max(0, static_cast<int>(it - groupStarts_.begin()) - 1);
    int first = groupStarts_[static_cast<std::size_t>(group)];
    for (int b = group * GroupSize; b < blocks; ++b) {
        const int rows = rowsOf(b);
        if (row < first + rows)
            return b;
        first += rows;
    }
    // A row at or past the total lands on the last block.
    return blocks - 1;
}

} // namespace zelmora
