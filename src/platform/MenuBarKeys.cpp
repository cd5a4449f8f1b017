/*
 * Watches the application's key and mouse events but acts only on keys aimed at one window. F10
 * with no modifiers selects the bar's first usable menu, and so does an Alt pressed alone and
 * released with nothing in between. altAlone_ carries the lone-Alt state from the Alt press to its
 * release, and any other key, click or wheel clears it.
 */
#include "MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

namespace zelmora {

MenuBarKeys::MenuBarKeys(QWidget* window, QMenuBar* bar) : QObject(window), window_(window), bar_(bar)
{
    // The filter is on the application so that keys reaching any control pass here; the destructor
    // removes it.
    qApp->installEventFilter(this);
}

MenuBarKeys::~MenuBarKeys()
{
    qApp->removeEventFilter(this);
}

void MenuBarKeys::selectMenuBar()
{
    if (!bar_->isVisible())
        return;
    // The first visible, enabled item that is not a separator is marked; with none, nothing
    // happens.
    for (QAction* item : bar_->actions()) {
        if (item->isVisible() && item->isEnabled() && !item->isSeparator()) {
            bar_->setActiveAction(item);
            return;
        }
    }
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
        altAlone_ = false;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Only the window's own keys (not those of an open menu or a dialog), and
    // each key once: the application sees a key again at every parent it is
    // passed on to.
    QWidget* target = QApplication::focusWidget();
    // With no focus, or focus in another window, the window itself stands for the target.
    if (!target || target->window() != window_)
        target = window_;
    if (watched != target)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = press->modifiers() & ~Qt::KeypadModifier;
    if (type == QEvent::KeyPress) {
        if (press->key() == Qt::Key_Alt && !press->isAutoRepeat()) {
            altAlone_ = (modifiers & ~Qt::AltModifier) == Qt::NoModifier;
            return false;
        }
        altAlone_ = false;
        if (press->key() == Qt::Key_F10 && modifiers == Qt::NoModifier) {
            selectMenuBar();
            return true;
        }
        return false;
    }
    // Key release.
    if (press->key() == Qt::Key_Alt && altAlone_ && !press->isAutoRepeat()) {
        altAlone_ = false;
        selectMenuBar();
        return true;
    }
    return false;
}

} // namespace zelmora
