#pragma once

// The main window's place between runs: what the settings file keeps of it,
// what is given back to the window at start, and how a place that a screen
// cannot show is brought back onto one. No window is needed here: the rules
// work on rectangles, and the window applies what they give.

#include "SettingsText.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <string>
#include <utility>
#include <vector>

namespace zelmora {

// The smallest outer size a restored window is given.
inline constexpr QSize SmallestWindow(200, 150);

// What the settings file keeps: the outer frame of the normal (neither
// maximised nor minimised) window, and apart from it whether the window was
// maximised. A maximised window that is restored goes back to Normal.
struct WindowPlace {
    QRect Normal;
    bool Maximized = false;

    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The place the settings name: WindowPositionX/Y (default 0), WindowWidth
// and WindowHeight (default 400) and WindowMaximized ("1" maximised, any
// other value or none not).
WindowPlace ReadWindowPlace(const SettingsText& settings);

// The lines that keep place, in the order they are written: the four frame
// keys first, WindowMaximized after the other settings (see
// WindowMaximizedEntry).
std::vector<std::pair<std::u16string, std::u16string>> WindowFrameEntries(const WindowPlace& place);
std::pair<std::u16string, std::u16string> WindowMaximizedEntry(const WindowPlace& place);

// outer (a window's outer frame) moved and sized so that the whole of it can
// be seen on one of screens (their work areas): the one it overlaps most,
// or, when it overlaps none, the one nearest to it. Its size is kept between
// SmallestWindow and that screen's size, then it is moved the least distance
// that puts it wholly on that screen, title bar included. A frame already
// wholly on a screen keeps its place and size. Without screens, outer as it
// is.
QRect KeepOnScreen(const QRect& outer, const QList<QRect>& screens);

// The outer frame a window opens with for stored (an outer frame from the
// settings or the design) when its controls need a client area of least and
// the window system puts frame around it: stored grown to hold least inside
// frame, then kept on a screen as KeepOnScreen does. Where a screen is
// smaller than that, the frame is cut to it from its top left corner, the
// title bar on it.
QRect StartFrame(const QRect& stored, const QSize& least, const QMargins& frame, const QList<QRect>& screens);

// The normal frame to keep at close. normalFrame is the last frame the window
// had while it was normal (neither maximised nor minimised): while the window
// is normal its frame now is kept, else that one.
QRect FrameToKeep(const QRect& frameNow, bool normalNow, const QRect& normalFrame);

// The work areas of every screen the windows can be shown on.
QList<QRect> ScreenWorkAreas();

// Centre of a box of size on owner's outer frame, kept wholly on the screen
// (of screens) that owner overlaps most; on the first screen's work area
// when there is no owner.
QRect CentredOn(const QSize& size, const QRect& owner, const QList<QRect>& screens);

} // namespace zelmora
