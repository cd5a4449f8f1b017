/*
 * Converts design lengths and font sizes into screen units. ScaleFromDesign multiplies by the
 * primary screen's logical resolution over the design resolution and by DesktopFontRatio; the
 * QSize and QRect forms scale each coordinate on its own, and fonts take only the ratio. Each call
 * reads the screen and the application font afresh.
 */
#include "DesignScale.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zelmora {

// Works in 64 bits so the product cannot overflow, and rounds the magnitude up at a half:
// MulDiv(5, 3, 2) gives 8 and MulDiv(-5, 3, 2) gives -8.
int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::int64_t half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, and below with a non-positive reading, 96 is used so callers never divide by
    // zero.
    if (!screen)
        return 96;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return dpi > 0 ? dpi : 96;
}

double DesktopFontRatio()
{
    const QFont font = QGuiApplication::font();
    double points = font.pointSizeF();
    // A font given in pixels: its size in points at the screen's resolution.
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / ScreenPixelsPerInch();
    // A 16-pixel font at 96 pixels per inch is 12 points, a ratio of 1.5; a font with neither size
    // set stays at 1.
    return std::max(1.0, points / DesignFontPoints);
}

int ScaleFromDesign(int designPixels, int designPixelsPerInch)
{
    if (designPixelsPerInch <= 0)
        return 0;
    const double ratio = DesktopFontRatio();
    // The usual case stays in whole numbers, exact however large the value.
    if (ratio == 1.0)
        return MulDiv(designPixels, ScreenPixelsPerInch(), designPixelsPerInch);
    // With a 10-point desktop font the ratio is 1.25: 100 * 96 * 1.25 / 120 = 100.
    return static_cast<int>(
        std::lround(double(designPixels) * ScreenPixelsPerInch() * ratio / designPixelsPerInch));
}

QSize ScaleFromDesign(QSize designSize, int designPixelsPerInch)
{
    return {ScaleFromDesign(designSize.width(), designPixelsPerInch),
            ScaleFromDesign(designSize.height(), designPixelsPerInch)};
}

QRect ScaleFromDesign(const QRect& designRect, int designPixelsPerInch)
{
    return {QPoint(ScaleFromDesign(designRect.x(), designPixelsPerInch),
                   ScaleFromDesign(designRect.y(), designPixelsPerInch)),
            ScaleFromDesign(designRect.size(), designPixelsPerInch)};
}

double ScaleFontFromDesign(double designPoints)
{
    return designPoints * DesktopFontRatio();
}

double ScreenPixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

} // namespace zelmora
