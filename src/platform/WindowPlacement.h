#pragma once

// Keeping a window that is placed from stored values visible and usable.

#include <QList>
#include <QRect>
#include <QSize>

namespace zelmora {

// The smallest outer size a restored window is given.
inline constexpr QSize SmallestWindow(200, 150);

// outer (a window's outer rectangle) moved and sized so that it can be seen
// and used on one of screens (their work areas): the one it overlaps most, or
// when it overlaps none, the one nearest to it. Its size is kept between
// SmallestWindow and that screen's size; its top edge stays on the screen and
// at least 100 pixels of its width do. A window that already meets that keeps
// its place. Without screens, outer as it is.
QRect KeepOnScreen(const QRect& outer, const QList<QRect>& screens);

// The work areas of every screen the windows can be shown on.
QList<QRect> ScreenWorkAreas();

} // namespace zelmora
