#pragma once

// The lines of a text and the display blocks they are shown in.
//
// Positions are UTF-16 units of the text as given. A line ends at CR LF, LF or
// CR (CR LF is two units and one line end); an empty text has one line, and a
// text that ends with a line break has an empty last line.
//
// A display block is the piece of a line that the view lays out as one
// paragraph. Most lines are one block. A line longer than LongLineLength is cut
// into blocks of about BlockTarget units, after a space where there is one and
// never inside a surrogate pair or before a combining mark, so that the text
// engine is never handed a giant paragraph. The cuts are for display only:
// positions and line numbers always refer to the text as given.

#include <QString>

#include <vector>

namespace zelmora {

class TextLineIndex {
public:
    static constexpr int LongLineLength = 2048;
    static constexpr int BlockTarget = 1024;

    struct Block {
        int line = 0;   // the line the block belongs to
        int start = 0;  // first position of the block
        int end = 0;    // position after its last character (line breaks excluded)
        bool lastOfLine = true;
    };

    // Indexes the text in one pass; the index keeps a (shared) copy of it.
    void build(QString text);

    const QString& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }

    int lineCount() const { return static_cast<int>(lineStarts_.size()); }
    int lineStart(int line) const { return lineStarts_[line]; }
    // End of the line's characters, before its line break.
    int lineEnd(int line) const;
    // The line holding pos (clamped to 0..length); a position inside a CR LF
    // belongs to the line that the CR LF ends.
    int lineOfPosition(int pos) const;

    int blockCount() const { return lineCount() + extraBlocks_; }
    Block block(int index) const;
    int firstBlockOfLine(int line) const;
    // The block a caret at pos is shown in: at a cut, the block that starts there.
    int blockOfPosition(int pos) const;
    int longestBlockLength() const { return longestBlock_; }
    // The most characters in a line (line breaks excluded).
    int longestLineLength() const { return longestLine_; }
    // True when the line is cut into more than one display block.
    bool isLongLine(int line) const { return longLineOf(line) != nullptr; }
    int blocksOfLine(int line) const;

    // Calls f(length, line, piece) for every block in order, piece counting
    // the blocks of a line from 0; faster than block() in a loop.
    template <typename F>
    void forEachBlockLength(F f) const
    {
        auto next = longLines_.begin();
        const int lines = lineCount();
        for (int line = 0; line < lines; ++line) {
            if (next != longLines_.end() && next->line == line) {
                int from = lineStarts_[line];
                int piece = 0;
                for (int cut : next->cuts) {
                    f(cut - from, line, piece++);
                    from = cut;
                }
                f(lineEnd(line) - from, line, piece);
                ++next;
            } else {
                f(lineEnd(line) - lineStarts_[line], line, 0);
            }
        }
    }

    // Calls f(line) for every line cut into more than one block.
    template <typename F>
    void forEachLongLine(F f) const
    {
        for (const LongLine& e : longLines_)
            f(e.line);
    }

private:
    struct LongLine {
        int line = 0;
        int extraBefore = 0;     // cuts in the long lines before this one
        std::vector<int> cuts;   // start positions of this line's blocks after the first
    };

    void addLine(int start, int end);
    const LongLine* longLineOf(int line) const;

    QString text_;
    std::vector<int> lineStarts_;
    std::vector<LongLine> longLines_;
    int extraBlocks_ = 0;
    int longestBlock_ = 0;
    int longestLine_ = 0;
};

// Where a line of the text may be cut for display, at or before limit and
// after from: after a space when there is one in the second half of the
// range, otherwise at the last position that splits no surrogate pair and
// separates no mark or joiner from its letter.
int FindDisplayCut(const QString& text, int from, int limit);

// True when a text may be cut (into display blocks or rows) just before
// index p, 0 < p < size: never inside a surrogate pair, next to a joiner, or
// before a combining mark.
bool IsCuttableAt(const char16_t* s, int size, int p);

} // namespace zelmora
