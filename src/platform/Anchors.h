#pragma once

// Absolute placement with anchors: a child placed at a fixed position in its
// parent keeps its distance to the parent's edges it is anchored to when the
// parent is resized.
// - anchored left and right: the width follows the parent's width;
// - anchored right only: the child moves with the right edge;
// - anchored left only: the child stays where it is;
// - anchored on neither side: the child moves by half the change, so it keeps
//   its place relative to the middle.
// The same holds vertically with top and bottom.

class QLabel;
class QRect;
class QWidget;

namespace zelmora {

enum AnchorKind : unsigned {
    akLeft = 1,
    akTop = 2,
    akRight = 4,
    akBottom = 8,
};

using TAnchors = unsigned;  // a set of AnchorKind bits

inline constexpr TAnchors DefaultAnchors = akLeft | akTop;

// Sets the anchors of child and takes its distances to the parent's edges as
// they stand now.
void SetAnchors(QWidget* child, TAnchors anchors);

// The anchors of child; DefaultAnchors when none were set.
TAnchors Anchors(const QWidget* child);

// Places child at rect (parent coordinates) and takes its distances anew, as
// moving a control by hand does.
void PlaceAnchored(QWidget* child, const QRect& rect);

// A label that takes the size of its text: whenever its text or font
// changes, it grows or shrinks from the edge it is anchored to (the right edge
// when anchored right and not left, else the left edge); its top stays.
void SetAutoSize(QLabel* label, bool on);

} // namespace zelmora
