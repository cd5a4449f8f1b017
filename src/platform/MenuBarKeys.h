#pragma once

// The menu bar from the keyboard, as desktop users expect it whatever the
// captions hold: F10, or a lone Alt pressed and released, opens the first
// menu of the bar; the arrow keys then walk the menus and their items, Enter
// chooses, Escape leaves. An Alt that was part of a key combination or of a
// mouse action does nothing. Where the style's own Alt handling takes the
// lone Alt first, the bar is selected with its first menu marked instead.

#include <QObject>

class QMenuBar;
class QWidget;

namespace zelmora {

class MenuBarKeys : public QObject {
public:
    // Watches the keys of window and of the controls inside it; lives as long
    // as window.
    MenuBarKeys(QWidget* window, QMenuBar* bar);
    ~MenuBarKeys() override;

    // Opens the first enabled menu of the bar for the keyboard.
    void selectMenuBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QMenuBar* bar_;
    bool altAlone_ = false;   // Alt is down and nothing else happened since
};

} // namespace zelmora
