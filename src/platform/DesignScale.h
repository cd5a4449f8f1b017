#pragma once

// Windows are designed at 120 pixels per inch; their sizes are scaled to the
// screen's logical resolution when they are created.

#include <QSize>

namespace zelmora {

inline constexpr int DesignPixelsPerInch = 120;

// value * numerator / denominator, rounded to the nearest integer (halves away
// from zero); 0 when the denominator is 0.
int MulDiv(int value, int numerator, int denominator);

// The primary screen's logical pixels per inch (96 when there is no screen).
int ScreenPixelsPerInch();

// A design length in screen pixels.
int ScaleFromDesign(int designPixels);
QSize ScaleFromDesign(QSize designSize);

} // namespace zelmora
