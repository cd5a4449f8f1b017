#include "MenuShortcuts.h"

#include "Components.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace zelmora {

namespace {

bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
}

} // namespace

MenuShortcuts::MenuShortcuts(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

MenuShortcuts::~MenuShortcuts()
{
    qApp->removeEventFilter(this);
}

QAction* MenuShortcuts::itemForKey(const QKeyEvent& event) const
{
    if (IsModifierKey(event.key()))
        return nullptr;
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    // The window's own actions, not those of other windows inside it.
    for (QObject* component : OwnedComponents(window_)) {
        auto* action = qobject_cast<QAction*>(component);
        if (action && action->shortcuts().contains(pressed))
            return action;
    }
    return nullptr;
}

bool MenuShortcuts::concerns(QObject* receiver) const
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && widget->window() == window_;
}

bool MenuShortcuts::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !concerns(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* item = itemForKey(*key);
    if (!item)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key, so that it comes back here as a key press instead of
        // going through the application's shortcut table, which would hand the
        // key of a disabled item to the focused control.
        key->accept();
        return true;
    }
    if (item->isEnabled())
        item->trigger();
    return true;
}

} // namespace zelmora
