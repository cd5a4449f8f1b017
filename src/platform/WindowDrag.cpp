#include "WindowDrag.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zelmora {

namespace {

constexpr const char* FollowerName = "zelmora_window_drag";

// Moves its window by the mouse's travel until a button is released, then
// removes itself. While the button is held, the mouse moves go to the widget
// that took the press, which may be a control of the window: the follower
// watches the mouse events of the window and all its controls.
class MouseFollower : public QObject {
public:
    MouseFollower(QWidget* window, QPoint pressGlobal)
        : QObject(window), window_(window), lastGlobal_(pressGlobal)
    {
        setObjectName(QLatin1String(FollowerName));
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_)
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
            if (watched == window_)
                finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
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
