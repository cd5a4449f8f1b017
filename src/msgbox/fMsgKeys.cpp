// The message window's keyboard: the keyboard selection, Enter and Space,
// Escape, the arrows and Alt with a button's letter.

#include "fMsg.h"

#include "MsgDesign.h"

#include "MsgAccessible.h"
#include "MsgButton.h"
#include "MsgImage.h"
#include "MsgPictures.h"

#include "DesignScale.h"
#include "DrawText.h"
#include "LetterKey.h"
#include "ProcessMessages.h"
#include "ScreenFit.h"
#include "WindowPlacement.h"
#include "WindowDrag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace zelmora {

using namespace msgdesign;

namespace {

// Results of Enter and Space by button set and KeyIndex (1 to 4); 0: none.
int EnterResult(std::uint32_t flags, int keyIndex)
{
    // A KeyIndex outside 1 to 4 maps to no button, so Enter then keeps whatever ResultId already
    // holds.
    if (keyIndex < 1 || keyIndex > 4)
        return 0;
    // The low three bits of the flag word pick the fourth entry of the YesNo and RetryCancel rows:
    // only 6 gives Help there for YesNo, and only 7 for RetryCancel.
    const std::uint32_t set = flags & 7;
    switch (ButtonSetOf(flags)) {
    case MsgButtonSet::Ok:
        // Each array lists the results in the order KeyIndex walks the row, read from index 0; for
        // example, OkCancel with KeyIndex 2 reads element 1, which is IDCANCEL.
        return std::array{IDOK, IDHELP, 0, 0}[keyIndex - 1];
    case MsgButtonSet::OkCancel:
        return std::array{IDOK, IDCANCEL, IDHELP, 0}[keyIndex - 1];
    case MsgButtonSet::AbortRetryIgnore:
        return std::array{IDABORT, IDRETRY, IDIGNORE, IDHELP}[keyIndex - 1];
    case MsgButtonSet::YesNoCancel:
        return std::array{IDYES, IDNO, IDCANCEL, IDHELP}[keyIndex - 1];
    case MsgButtonSet::YesNo:
        return std::array{IDYES, IDNO, IDHELP, set == 6 ? IDHELP : 0}[keyIndex - 1];
    case MsgButtonSet::RetryCancel:
        return std::array{IDRETRY, IDCANCEL, IDHELP, set == 7 ? IDHELP : 0}[keyIndex - 1];
    }
    // A button set that no case names gives no result.
    return 0;
}

// Results of Alt + a letter key (by its place on the keyboard); 0: none.
int AltLetterResult(std::uint32_t flags, char letter)
{
    // Each result answers to two letters; a letter whose button is not in this set gives 0, so Alt
    // with it does nothing.
    const MsgButtonSet set = ButtonSetOf(flags);
    const bool abortRetryIgnore = set == MsgButtonSet::AbortRetryIgnore;
    const bool retry = abortRetryIgnore || set == MsgButtonSet::RetryCancel;
    const bool yesNo = set == MsgButtonSet::YesNoCancel || set == MsgButtonSet::YesNo;
    switch (letter) {
    case 'A':
    case 'S':
        return abortRetryIgnore ? IDABORT : 0;
    case 'R':
    case 'U':
        return retry ? IDRETRY : 0;
    case 'I':
    case 'O':
        return abortRetryIgnore ? IDIGNORE : 0;
    case 'Y':
    case 'K':
        return yesNo ? IDYES : 0;
    case 'N':
    case 'G':
        return yesNo ? IDNO : 0;
    case 'H':
    case 'J':
        // Help depends only on MB_HELP, whatever the button set.
        return (flags & MB_HELP) ? IDHELP : 0;
    default:
        return 0;
    }
}

} // namespace

// The keyboard focus and the default-button frame show the keyboard
// selection: the KeyIndex-th button of the set, or no button when KeyIndex
// points past the row.
void TfrmMsg::FocusKeyIndex()
{
    // selected stays null when KeyIndex lies past the buttons that ButtonOrder returns.
    const std::vector<QPushButton*> order = ButtonOrder();
    QPushButton* selected = KeyIndex >= 1 && KeyIndex <= static_cast<int>(order.size())
                                ? order[static_cast<std::size_t>(KeyIndex - 1)]
                                : nullptr;
    for (const ButtonInfo& info : Buttons) {
        MsgButton* b = this->*info.button;
        // Auto-default is cleared on every button, so focus alone never moves the default frame;
        // only the selected button gets it.
        b->setAutoDefault(false);
        b->setDefault(b == selected);
    }
    // The window is marked as having changed focus by keyboard, so the focus is shown as keyboard
    // focus.
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (selected)
        selected->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void TfrmMsg::keyPressEvent(QKeyEvent* event)
{
    // Keys sent to the window itself take the same path as the keys the filter catches.
    FormKeyDown(event);
}

// Every key press reaches this handler first, whichever control has the
// focus; the buttons never act on keys themselves.
bool TfrmMsg::eventFilter(QObject* watched, QEvent* event)
{
    // A key press on a child is consumed after handling, so the button never also acts; presses on
    // the window itself go on to keyPressEvent and are handled there once.
    if (event->type() == QEvent::KeyPress && watched != this) {
        FormKeyDown(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMsg::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // Escape closes the window with IDCANCEL only when bit 0 of Flags is set; otherwise it is
        // ignored. The result goes into lblResult before close, because the caller reads it from
        // that text.
        if (Flags & 1) {
            lblResult->setText(QString::number(IDCANCEL));
            close();
        }
        return;
    }
    // PageUp and PageDown scroll the message only while the scroll bar shows.
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !FScrollBar->isHidden()) {
        FScrollBar->triggerAction(key == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                        : QAbstractSlider::SliderPageStepAdd);
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        // The keyboard selection wraps: with 3 buttons, 1 becomes 0 and then 3.
        if (--KeyIndex < 1)
            KeyIndex = ButtonCount;
        FocusKeyIndex();
        ProcessMessages();
        return;
    }
    // Tab and Backtab both move forward; with 3 buttons, 3 becomes 4 and then wraps to 1.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (++KeyIndex > ButtonCount)
            KeyIndex = 1;
        FocusKeyIndex();
        ProcessMessages();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // When Enter maps to no button, SetResult still runs with the earlier ResultId, which
        // FormShow sets to 0.
        if (const int id = EnterResult(Flags, KeyIndex))
            ResultId = id;
        SetResult(ResultId);
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        if (const int id = AltLetterResult(Flags, LetterKey(*event)))
            SetResult(id);
    }
}

} // namespace zelmora
