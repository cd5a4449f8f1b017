#include "DesignScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zelmora {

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
    if (!screen)
        return 96;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return dpi > 0 ? dpi : 96;
}

int ScaleFromDesign(int designPixels)
{
    return MulDiv(designPixels, ScreenPixelsPerInch(), DesignPixelsPerInch);
}

QSize ScaleFromDesign(QSize designSize)
{
    return {ScaleFromDesign(designSize.width()), ScaleFromDesign(designSize.height())};
}

} // namespace zelmora
