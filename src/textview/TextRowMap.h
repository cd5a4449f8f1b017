#pragma once

// Display rows of the text view's blocks.
//
// Without word wrap every line is one row. With word wrap a block's row
// count is estimated from its length, the average character width and the
// wrap width, so that the scroll range and the row numbers of a long text
// cost no layout of lines that are never shown. The estimate depends only on
// the lengths of the blocks, never on their characters: a text reloaded with
// other characters in the same places gets the same row numbers. Lines cut
// into several blocks are the exception: their rows are counted exactly,
// from their characters (see RowBreaker).

#include "TextLineIndex.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace zelmora {

class TextRowMap {
public:
    // longLineRows, when given, counts the rows of each line cut into
    // several blocks exactly; such a line's rows then all belong to its
    // first block, and its other blocks have none.
    void reset(const TextLineIndex* index, bool wrap, double charWidth, double wrapWidth,
               const std::function<int(int line)>& longLineRows = {});

    bool wraps() const { return wrap_; }
    int rowsOf(int block) const;       // rows of a block (1 without wrap)
    int rowOfBlock(int block) const;   // the first row of a block
    int blockOfRow(int row) const;     // the block holding a row (clamped)
    int rowCount() const { return rowCount_; }

private:
    static constexpr int GroupSize = 64;

    int rowsOfLength(int length) const;

    const TextLineIndex* index_ = nullptr;
    bool wrap_ = false;
    int charsPerRow_ = 1;
    std::vector<int> groupStarts_;  // rows before each group of GroupSize blocks
    std::unordered_map<int, int> longLineRows_;  // by line
    int rowCount_ = 1;
};

} // namespace zelmora
