#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace zelmora {

namespace {

constexpr std::u16string_view KeyPositionX = u"WindowPositionX";
constexpr std::u16string_view KeyPositionY = u"WindowPositionY";
constexpr std::u16string_view KeyWidth = u"WindowWidth";
constexpr std::u16string_view KeyHeight = u"WindowHeight";
constexpr std::u16string_view KeyMaximized = u"WindowMaximized";

constexpr int DefaultSide = 400;

// Farther than any screen, and near enough that a rectangle there plus any
// size kept below stays within int.
constexpr int Far = 1 << 28;

int Bounded(int value)
{
    return std::clamp(value, -Far, Far);
}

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

// The screen rect overlaps most; when it overlaps none, the nearest.
const QRect& ScreenFor(const QRect& rect, const QList<QRect>& screens)
{
    const QRect* chosen = nullptr;
    long long best = 0;
    for (const QRect& screen : screens) {
        if (const long long area = OverlapArea(rect, screen); area > best) {
            best = area;
            chosen = &screen;
        }
    }
    if (chosen)
        return *chosen;
    long long nearest = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        if (const long long gap = Gap(rect, screen); gap < nearest) {
            nearest = gap;
            chosen = &screen;
        }
    }
    return *chosen;
}

// A side of the given length (no longer than the area's) starting as near
// start as it can while wholly on the area.
int Fit(int start, int length, int areaStart, int areaLength)
{
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

WindowPlace ReadWindowPlace(const SettingsText& settings)
{
    WindowPlace place;
    // Numbers past any screen are taken as far off: a rectangle holds no more.
    place.Normal = QRect(Bounded(settings.Integer(KeyPositionX).value_or(0)),
                         Bounded(settings.Integer(KeyPositionY).value_or(0)),
                         Bounded(settings.Integer(KeyWidth).value_or(DefaultSide)),
                         Bounded(settings.Integer(KeyHeight).value_or(DefaultSide)));
    place.Maximized = settings.Integer(KeyMaximized) == 1;
    return place;
}

std::vector<std::pair<std::u16string, std::u16string>> WindowFrameEntries(const WindowPlace& place)
{
    return {
        {std::u16string(KeyPositionX), Number(place.Normal.x())},
        {std::u16string(KeyPositionY), Number(place.Normal.y())},
        {std::u16string(KeyWidth), Number(place.Normal.width())},
        {std::u16string(KeyHeight), Number(place.Normal.height())},
    };
}

std::pair<std::u16string, std::u16string> WindowMaximizedEntry(const WindowPlace& place)
{
    return {std::u16string(KeyMaximized), place.Maximized ? u"1" : u"0"};
}

QRect KeepOnScreen(const QRect& outer, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return outer;
    // The size first, so that a rectangle of negative or huge size is judged
    // by a usable one at the same corner.
    const QRect sized(QPoint(Bounded(outer.left()), Bounded(outer.top())),
                      QSize(std::clamp(outer.width(), SmallestWindow.width(), Far),
                            std::clamp(outer.height(), SmallestWindow.height(), Far)));
    const QRect& area = ScreenFor(sized, screens);
    const int width = std::min(sized.width(), area.width());
    const int height = std::min(sized.height(), area.height());
    return QRect(Fit(sized.left(), width, area.left(), area.width()),
                 Fit(sized.top(), height, area.top(), area.height()), width, height);
}

QRect StartFrame(const QRect& stored, const QSize& least, const QMargins& frame, const QList<QRect>& screens)
{
    const QSize needed = least.grownBy(frame).boundedTo(QSize(Far, Far));
    const QSize size(std::max(stored.width(), needed.width()), std::max(stored.height(), needed.height()));
    return KeepOnScreen(QRect(QPoint(Bounded(stored.left()), Bounded(stored.top())), size), screens);
}

QRect FrameToKeep(const QRect& frameNow, bool normalNow, const QRect& normalFrame)
{
    return normalNow || !normalFrame.isValid() ? frameNow : normalFrame;
}

QList<QRect> ScreenWorkAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect CentredOn(const QSize& size, const QRect& owner, const QList<QRect>& screens)
{
    if (screens.isEmpty() && !owner.isValid())
        return QRect(QPoint(0, 0), size);
    const QRect around = owner.isValid() ? owner : screens.first();
    QRect box(QPoint(0, 0), size);
    box.moveCenter(around.center());
    if (screens.isEmpty())
        return box;
    // A box larger than the screen keeps its size, with its top-left corner on it.
    const QRect& area = ScreenFor(around, screens);
    const int left = std::max(area.left(), std::min(box.left(), area.left() + area.width() - size.width()));
    const int top = std::max(area.top(), std::min(box.top(), area.top() + area.height() - size.height()));
    return QRect(QPoint(left, top), size);
}

} // namespace zelmora
