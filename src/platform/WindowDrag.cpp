#include "WindowDrag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zelmora {

namespace {

constexpr const char* FollowerName = "zelmora_window_drag";

// Moves its window by the mouse's travel until a button is released, then
// removes itself. While the button is held, the window that took the press
// gets every mouse move.
class MouseFollower : public QObject {
public:
    MouseFollower(QWidget* window, QPoint pressGlobal)
        : QObject(window), window_(window), lastGlobal_(pressGlobal)
    {
        setObjectName(QLatin1String(FollowerName));
        window->installEventFilter(this);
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
            finish();
            return true;
        case QEvent::Hide:
            finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        window_->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget* window_;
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
    if (window->findChild<QObject*>(QLatin1String(FollowerName), Qt::FindDirectChildrenOnly))
        return; // already following
    new MouseFollower(window, pressGlobalPos);
}

} // namespace zelmora
