#pragma once

// Dragging a window that has no title bar by its surface: the window follows
// the mouse until the button is released.

class QPoint;
class QWidget;

namespace zelmora {

// Call from a mouse press on the window's surface. Hands the move to the window
// system when it can do one; otherwise the window follows the mouse itself.
void StartWindowDrag(QWidget* window, const QPoint& pressGlobalPos);

} // namespace zelmora
