#pragma once

// Windows are designed for a screen of a given resolution and a desktop whose
// default font is 8 points. When a window is created its design lengths are
// scaled to the screen's logical resolution and, where the desktop's font is
// larger than 8 points, grown by that ratio too, as are its design fonts: a
// desktop set to a large font for a low-vision user gets windows that fit
// their text. A smaller desktop font leaves the design as it is.

#include <QRect>
#include <QSize>

namespace zelmora {

// The message window's design resolution.
inline constexpr int DesignPixelsPerInch = 120;
// The other windows' design resolution, and that of lengths a window's code
// works with (margins, gaps, offsets).
inline constexpr int PlainPixelsPerInch = 96;
// The desktop font size the windows are designed for.
inline constexpr double DesignFontPoints = 8.0;

// value * numerator / denominator, rounded to the nearest integer (halves away
// from zero); 0 when the denominator is 0.
int MulDiv(int value, int numerator, int denominator);

// The primary screen's logical pixels per inch (96 when there is no screen).
int ScreenPixelsPerInch();

// The application's default font (the desktop's, unless the program set
// another) against the design's 8 points; 1 when it is not larger.
double DesktopFontRatio();

// A design length in screen pixels: scaled from the design resolution to the
// screen's and grown by the desktop font ratio.
int ScaleFromDesign(int designPixels, int designPixelsPerInch = DesignPixelsPerInch);
QSize ScaleFromDesign(QSize designSize, int designPixelsPerInch = DesignPixelsPerInch);
QRect ScaleFromDesign(const QRect& designRect, int designPixelsPerInch = DesignPixelsPerInch);

// A length of a window designed at 96 pixels per inch (every window but the
// message window, and the lengths a window's code lays out with).
inline int ScaleFromPlainDesign(int designPixels) { return ScaleFromDesign(designPixels, PlainPixelsPerInch); }
inline QSize ScaleFromPlainDesign(QSize designSize) { return ScaleFromDesign(designSize, PlainPixelsPerInch); }
inline QRect ScaleFromPlainDesign(const QRect& designRect) { return ScaleFromDesign(designRect, PlainPixelsPerInch); }

// A design font size in points, grown by the desktop font ratio (points
// follow the screen's resolution by themselves).
double ScaleFontFromDesign(double designPoints);

// Device pixels per logical pixel on the primary screen (1 when there is no
// screen): pictures are drawn at this ratio to stay sharp on a scaled screen.
double ScreenPixelRatio();

} // namespace zelmora
