#pragma once

// Menu shortcuts that belong to their item: every key press in a window is
// looked up among the shortcuts of the window's actions before the focused
// control sees it. A key that matches an enabled item runs that item; a key
// that matches a disabled item is used up and does nothing, so the focused
// control never acts on it by itself (Ctrl+C in a text view copies only while
// the Copy item is enabled).

#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

namespace zelmora {

class MenuShortcuts : public QObject {
public:
    // Watches the key presses of window and of the controls inside it; lives
    // as long as window.
    explicit MenuShortcuts(QWidget* window);
    ~MenuShortcuts() override;

    // The window's item whose shortcut is the key of event, or nullptr.
    QAction* itemForKey(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool concerns(QObject* receiver) const;

    QWidget* window_;
};

} // namespace zelmora
