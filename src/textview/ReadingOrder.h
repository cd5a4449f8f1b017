#pragma once

// The order on screen of the pieces of a line too long to lay out whole.
//
// A line is one paragraph for the bidirectional algorithm, however long it
// is. The text engine resolves the order of whatever it lays out, but a line
// of millions of characters is laid out piece by piece, and pieces put side
// by side in the order of the text read wrong wherever the text runs against
// the paragraph's direction (Arabic in a left-to-right view, Latin in a
// right-to-left one): each piece is right, their order is not. So the
// embedding levels of the whole line are resolved once (by ICU), and the
// line is cut into pieces that the engine can lay out by themselves:
// - a stretch at the paragraph's level, with the short runs against it that
//   it holds, is laid out in the paragraph's direction;
// - a run against the paragraph's direction longer than a piece is cut into
//   pieces laid out in the run's direction and placed from the run's far end
//   (its first piece is the furthest from the paragraph's start edge).
// Pieces are cut after a space where there is one, never inside a surrogate
// pair or before a mark.

#include <QString>

#include <vector>

namespace zelmora {

struct ReadingPiece {
    int start = 0;          // first position (in the whole text)
    int end = 0;            // position after its last character
    bool against = false;   // laid out against the paragraph's direction
};

class ReadingOrder {
public:
    ReadingOrder() = default;
    // The line text[start, end) in a paragraph of the given direction, in
    // pieces of at most about pieceLength units.
    ReadingOrder(const QString& text, int start, int end, bool rightToLeft, int pieceLength);

    int count() const { return static_cast<int>(pieces_.size()); }
    // Piece k in the order of the screen, from the paragraph's start edge
    // (the left in left-to-right reading, the right in right-to-left).
    const ReadingPiece& piece(int k) const { return pieces_[static_cast<std::size_t>(k)]; }
    // The characters in the pieces before piece k (count(): the whole line's).
    int charsBefore(int k) const { return before_[static_cast<std::size_t>(k)]; }
    // The piece holding pos; the line's end belongs to the piece it ends.
    int pieceOf(int pos) const;

private:
    std::vector<ReadingPiece> pieces_;
    std::vector<int> before_;
    std::vector<int> byStart_;   // piece indexes in the order of the text
};

} // namespace zelmora
