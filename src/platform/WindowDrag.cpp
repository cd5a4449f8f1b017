#include "WindowDrag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace zelmora {

namespace {

// Moves its window by the mouse's travel until a button is released, then
// removes itself.
class MouseFollower : public QObject {
public:
    MouseFollower(QWidget* window, QPoint pressGlobal)
        : QObject(window), window_(window), lastGlobal_(pressGlobal)
    {
        window->installEventFilter(this);
        window->grabMouse();
    }

    ~MouseFollower() override
    {
        if (window_) {
            window_->removeEventFilter(this);
            window_->releaseMouse();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            window_->move(window_->pos() + (global - lastGlobal_));
            lastGlobal_ = global;
            return true;
        }
        case QEvent::MouseButtonRelease:
            deleteLater();
            return true;
        case QEvent::Hide:
            deleteLater();
            return false;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> window_;
    QPoint lastGlobal_;
};

} // namespace

void StartWindowDrag(QWidget* window, const QPoint& pressGlobalPos)
{
    if (!window)
        return;
    window = window->window();
    if (QWindow* handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    if (window->findChild<MouseFollower*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new MouseFollower(window, pressGlobalPos);
}

} // namespace zelmora
