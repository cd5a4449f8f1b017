#pragma once

// What the message window is made of, shared by its units: the colours of
// its frame and text, its face, and its eight buttons.

#include "MsgButton.h"
#include "fMsg.h"
#include "uMsgBox.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

namespace zelmora::msgdesign {

inline const QColor TitleBandColor(124, 146, 190);
inline const QColor TitleOutlineColor(128, 128, 128);
inline const QColor FrameColor(192, 192, 192);
inline const QColor HeadingColor(0, 0, 0);
inline const QColor DetailColor(0, 0, 128);

inline constexpr int WindowAlpha = 240; // of 255

// Tahoma, or where it is missing the face closest to it in look and metrics.
inline QFont Tahoma()
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    return font;
}

// The eight push buttons in creation (and tab) order: design size, captions
// (English, and Arabic for boxes with MB_RIGHT; "&" marks the letter shown
// underlined) and the result of a click.
struct ButtonInfo {
    MsgButton* TfrmMsg::*button;
    const char* name;
    int width, height;
    const char16_t* english;
    const char16_t* arabic;
    int result;
};
inline constexpr std::array<ButtonInfo, 8> Buttons{{
    {&TfrmMsg::btHelp, "btHelp", 98, 32, u"&Help", u"&تعليمات", IDHELP},
    {&TfrmMsg::btYes, "btYes", 98, 33, u"&Yes", u"&نعم", IDYES},
    {&TfrmMsg::btOk, "btOk", 98, 32, u"Ok", u"موافق", IDOK},
    {&TfrmMsg::btNo, "btNo", 98, 33, u"&No", u"&لا", IDNO},
    {&TfrmMsg::btCancel, "btCancel", 98, 33, u"Cancel", u"إلغاء الأمر", IDCANCEL},
    {&TfrmMsg::btAbort, "btAbort", 98, 32, u"&Abort", u"ان&سحاب", IDABORT},
    {&TfrmMsg::btRetry, "btRetry", 98, 33, u"&Retry", u"إ&عادة", IDRETRY},
    {&TfrmMsg::btIgnore, "btIgnore", 99, 33, u"&Ignore", u"ت&خطّي", IDIGNORE},
}};

} // namespace zelmora::msgdesign
