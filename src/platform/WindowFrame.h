#pragma once

// Placing a window by its outer frame, also before it has been shown: until
// the window system has framed a window once, Qt knows no frame for it and
// places its client area where the frame was asked to go.

#include <QMargins>
#include <QPoint>
#include <QSize>

class QWidget;

namespace zelmora {

// The widths of window's frame; those of like (a window framed the same way)
// while window has not been framed yet; none when neither is known.
QMargins FrameMargins(const QWidget* window, const QWidget* like);

// Puts the outer top-left corner of window at topLeft (screen pixels),
// taking margins as its frame while its own is not known yet.
void MoveFrameTo(QWidget* window, QPoint topLeft, const QMargins& margins);

} // namespace zelmora
