#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace zelmora {

namespace {

constexpr int KeptOnScreen = 100;

long long OverlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// Distance between two rectangles along each axis (0 when they overlap on it).
long long Gap(const QRect& a, const QRect& b)
{
    const long long dx = std::max({0LL, static_cast<long long>(b.left()) - a.right(),
                                   static_cast<long long>(a.left()) - b.right()});
    const long long dy = std::max({0LL, static_cast<long long>(b.top()) - a.bottom(),
                                   static_cast<long long>(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

// Keeps at least Kept pixels of a side of the given length on the area, and
// never lets the start (the title bar's side, vertically) leave it.
int Fit(int start, int length, int areaStart, int areaLength, bool keepStart)
{
    const int kept = std::min({KeptOnScreen, length, areaLength});
    const int lowest = keepStart ? areaStart : areaStart - length + kept;
    return std::clamp(start, lowest, areaStart + areaLength - kept);
}

} // namespace

QRect KeepOnScreen(const QRect& outer, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return outer;
    // The size first, so that a rectangle of negative or huge size is judged
    // by a usable one at the same corner.
    const QRect* chosen = nullptr;
    long long best = 0;
    const QRect sized(outer.topLeft(),
                      QSize(std::max(outer.width(), SmallestWindow.width()),
                            std::max(outer.height(), SmallestWindow.height())));
    for (const QRect& screen : screens) {
        if (const long long area = OverlapArea(sized, screen); area > best) {
            best = area;
            chosen = &screen;
        }
    }
    if (!chosen) {
        long long nearest = std::numeric_limits<long long>::max();
        for (const QRect& screen : screens) {
            if (const long long gap = Gap(sized, screen); gap < nearest) {
                nearest = gap;
                chosen = &screen;
            }
        }
    }
    const QRect& area = *chosen;
    const int width = std::clamp(sized.width(), std::min(SmallestWindow.width(), area.width()), area.width());
    const int height = std::clamp(sized.height(), std::min(SmallestWindow.height(), area.height()), area.height());
    return QRect(Fit(outer.left(), width, area.left(), area.width(), false),
                 Fit(outer.top(), height, area.top(), area.height(), true), width, height);
}

QList<QRect> ScreenWorkAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace zelmora
