#pragma once

// Helpers for tests that show real message windows: act inside the modal
// loop, get the result back, never wait for a person.

#include "fMsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace zelmora::testing {

// Puts a show hook in place for its lifetime.
class ScopedShowHook {
public:
    explicit ScopedShowHook(TfrmMsg::ShowHook hook) : previous_(TfrmMsg::SetShowHook(std::move(hook))) {}
    ~ScopedShowHook() { TfrmMsg::SetShowHook(std::move(previous_)); }
    ScopedShowHook(const ScopedShowHook&) = delete;
    ScopedShowHook& operator=(const ScopedShowHook&) = delete;

private:
    TfrmMsg::ShowHook previous_;
};

struct Run {
    int result = -1;
    bool shown = false;
    bool openAfterAct = false; // the window was still open when act returned
};

// Runs show(), which shows one message window, and calls act inside its modal
// loop. A window still open after act is closed the way the window system
// closes a window (no button chosen). A window never handed to act is closed
// after a few seconds so that a fault cannot hang the suite.
template <class Show>
Run RunWith(const std::function<void(TfrmMsg&)>& act, Show show)
{
    Run run;
    ScopedShowHook hook([&](TfrmMsg& form) {
        run.shown = true;
        act(form);
        run.openAfterAct = form.isVisible();
        if (run.openAfterAct)
            form.close();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (frmMsg)
            frmMsg->close();
    });
    watchdog.start(5000);
    run.result = show();
    return run;
}

// A key press as the keyboard gives it: to the control that has the focus.
// Keys outside Latin-1 (an Arabic layout's letters) are sent as the key event
// that such a layout gives, with the letter as key and text.
inline void PressKey(TfrmMsg& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (key <= 0xff) {
        QTest::keyClick(form.windowHandle(), static_cast<Qt::Key>(key), modifiers);
        return;
    }
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    const QString text(QChar(static_cast<char16_t>(key)));
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

inline void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The push buttons shown, from left to right.
inline std::vector<QPushButton*> VisibleButtons(const TfrmMsg& form)
{
    std::vector<QPushButton*> shown;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        if (!b->isHidden())
            shown.push_back(b);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return shown;
}

} // namespace zelmora::testing
