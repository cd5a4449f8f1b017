#pragma once

// The screen the windows are shown on: its whole area and its work area
// (the part not taken by panels and docks).

#include <QRect>

namespace zelmora {

// The primary screen's whole area; empty when there is no screen.
QRect ScreenRect();

// The primary screen's work area; empty when there is no screen.
QRect ScreenWorkArea();

} // namespace zelmora
