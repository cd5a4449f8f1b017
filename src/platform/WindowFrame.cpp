#include "WindowFrame.h"

#include <QWidget>

namespace zelmora {
namespace {

// The frame the window system has given window; empty while it has none.
QMargins OwnFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QMargins FrameMargins(const QWidget* window, const QWidget* like)
{
    const QMargins own = OwnFrame(window);
    if (!own.isNull() || !like)
        return own;
    return OwnFrame(like);
}

void MoveFrameTo(QWidget* window, QPoint topLeft, const QMargins& margins)
{
    if (OwnFrame(window).isNull())
        window->move(topLeft + QPoint(margins.left(), margins.top()));
    else
        window->move(topLeft);
}

} // namespace zelmora
