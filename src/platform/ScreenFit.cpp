/*
 * Keeps windows on the work area of their screen. FitOnScreen shrinks the client area to what the
 * work area leaves after the frame, within the window's minimum and maximum sizes. It then moves
 * the outer frame the least distance that brings it inside. FitOnScreenWhenShown repeats this at
 * each Show through a filter object owned by the window.
 */
#include "ScreenFit.h"

#include "WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace zelmora {

namespace {

const QScreen* ScreenOf(const QWidget* window)
{
    // A window not yet on a screen takes its parent's window's screen, and failing that the
    // primary screen.
    if (window) {
        if (const QScreen* own = window->screen())
            return own;
        if (const QWidget* owner = window->parentWidget())
            return owner->window()->screen();
    }
    return QGuiApplication::primaryScreen();
}

// Moves the outer frame the least distance that puts it wholly in area
// (its top left corner first where it is larger than area).
QPoint KeptInside(QRect frame, const QRect& area)
{
    // Right and bottom are pulled in before left and top, so for a frame larger than area the top
    // left corner wins.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame.topLeft();
}

class FitWhenShown : public QObject {
public:
    FitWhenShown(QWidget* window, const QWidget* like) : QObject(window), like_(like)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            FitOnScreen(static_cast<QWidget*>(watched), like_);
        return false;
    }

private:
    QPointer<const QWidget> like_;
};

} // namespace

QRect WorkAreaFor(const QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    return screen ? screen->availableGeometry() : QRect();
}

QSize FitClientSize(QSize designed, QSize least, QSize room, const QMargins& frame)
{
    const QSize inner = room.shrunkBy(frame);
    // Room 600x400 less margins 8,30,8,8 leaves 584x362, which bounds designed 800x600; least is
    // capped at designed first, so it can raise the result but never past designed.
    return designed.boundedTo(inner).expandedTo(least.boundedTo(designed));
}

QSize ControlsExtent(const QWidget* window)
{
    QRect box;
    for (const QObject* object : window->children()) {
        const auto* control = qobject_cast<const QWidget*>(object);
        if (control && !control->isWindow() && !control->isHidden())
            box |= control->geometry();
    }
    if (box.isEmpty())
        return {};
    // The empty margin before the first control is measured from the right in a right-to-left
    // window. It is doubled along with the top margin, so the extent keeps equal space on both
    // sides.
    const int start = window->isRightToLeft() ? window->width() - 1 - box.right() : box.left();
    return {box.width() + 2 * std::max(0, start), box.height() + 2 * std::max(0, box.top())};
}

void FitOnScreen(QWidget* window, const QWidget* like)
{
    const QRect area = WorkAreaFor(window);
    if (!window || area.isEmpty())
        return;
    const QMargins frame = FrameMargins(window, like);
    const QSize client = window->size()
                             .boundedTo(area.size().shrunkBy(frame))
                             .expandedTo(window->minimumSize())
                             .boundedTo(window->maximumSize());
    if (client != window->size())
        window->resize(client);
    const QRect outer(window->pos(), client.grownBy(frame));
    // Before the window system has framed it, pos() is the client's corner.
    const bool framed = window->frameGeometry() != window->geometry();
    const QRect placed = framed ? outer : outer.translated(-frame.left(), -frame.top());
    const QPoint corner = KeptInside(placed, area);
    // The window moves only when needed, so one already inside stays where it is.
    if (corner != placed.topLeft())
        MoveFrameTo(window, corner, frame);
}

void FitOnScreenWhenShown(QWidget* window, const QWidget* like)
{
    // The filter is parented to window and dies with it; like is held through QPointer, which
    // becomes null if like is destroyed.
    if (window)
        new FitWhenShown(window, like);
}

} // namespace zelmora
