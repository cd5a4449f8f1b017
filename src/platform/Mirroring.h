#pragma once

// Mirroring a window's designed layout for a right-to-left interface.
//
// Children placed at fixed positions are mirrored here, once per call. Children
// placed by a layout are left to that layout: Qt mirrors a layout (and so swaps
// the sides of widgets laid out left and right) from the window's layout
// direction alone, so moving them as well would mirror them twice. Qt's own
// parts of a compound control (a scroll area's viewport and scroll bars, a combo
// box's list) are its business and are not touched either.

class QWidget;

namespace zelmora {

// Mirrors parent's children horizontally: each child's left edge becomes
// (parent's width - child's width - old left edge), and, with allLevels, the
// same is then done inside every child. For the content of a scroll area
// wider than its view, the content's width (the scroll range) is the width
// mirrored over. Anchored children keep their new distances to the edges.
void FlipChildren(QWidget* parent, bool allLevels);

// Swaps the left and right anchors of every child of control, at all levels
// below it: left only becomes right only and the reverse; anchored on both
// sides or on neither stays.
void MirrorAnchors(QWidget* control);

} // namespace zelmora
