#pragma once

// The five message box calls. Each creates a fresh message window (TfrmMsg),
// shows it modally and returns the id of the button that closed it (MsgFlags.h),
// or 0 when nothing was chosen or the call failed.

#include "MsgFlags.h"

#include <QColor>
#include <QString>

#include <cstdint>

class QWidget;

namespace zelmora {

// An explicit top-left position for the next MsgBox window; MsgBoxLeft of 0 or
// less centres it. Every completed MsgBox sets both to -1.
inline int MsgBoxLeft = 0;
inline int MsgBoxTop = 0;
// The message window's colour; invalid (the start value) keeps white.
inline QColor MsgBoxColor;

// The general call: text, the caption of the title band and a flag word.
// owner is accepted and not used.
int MsgBox(QWidget* owner, const QString& text, const QString& caption, std::uint32_t flags);

// Information with one OK button under the application title; the box's
// corner is where a box of the design size would be centred.
int MsgInfo(const QString& text);
int MsgInfoRtl(const QString& text);

// A beep, then a MsgBox with one OK button under "Warning" / "تنبيه".
int MsgWarning(const QString& text);
int MsgWarningRtl(const QString& text);

// A file name as a message quotes it: kept in its own reading order inside a
// message of either direction (wrapped in Unicode isolates: left to right for
// a path, else by its first letter), and with every "&" doubled so that none
// is taken for the mark of an underlined letter.
QString MessageFileName(const QString& name);

} // namespace zelmora
