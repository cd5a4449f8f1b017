#pragma once

// Keeping a window within the screen it opens on. The windows are designed at
// fixed sizes that grow with the screen's resolution and the desktop's font;
// on a small screen with a large font the grown design can be larger than
// the screen. These rules say how much room a window has there and what size
// it takes: the designed one wherever that fits.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace zelmora {

// The work area of the screen window opens on: the screen of the window,
// else of its owner's window, else the primary screen; empty without one.
QRect WorkAreaFor(const QWidget* window);

// The client size of a window that would like designed, with frame around
// it, in a work area of size room: designed where it fits; else each side
// that does not fit is cut to the room, but never below least.
QSize FitClientSize(QSize designed, QSize least, QSize room, const QMargins& frame);

// What a window of fixed-place controls needs to show them all: the
// bounding box of its shown controls, with the margin they keep from the
// window's start edges (left and top; right and top when the window reads
// right to left) kept again on the far edges.
QSize ControlsExtent(const QWidget* window);

// window resized, within its minimum and maximum sizes, so that its outer
// frame fits the work area of its screen, and moved the least distance that
// puts the frame wholly on it. While window has no frame yet, like's frame is
// taken for it.
void FitOnScreen(QWidget* window, const QWidget* like);

// FitOnScreen each time window is shown, after it has been placed (a dialog
// is centred over its owner first).
void FitOnScreenWhenShown(QWidget* window, const QWidget* like);

} // namespace zelmora
