/*
 * Converts a TColor to a QColor by its top byte: zero means $00BBGGRR, $FF selects a palette
 * entry, and any other value gives an invalid colour.
 */
#include "Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace zelmora {

QColor ColorToQColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & 0xFF000000u) == 0)
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    // clNone, 0x1FFFFFFF, has a top byte of 0x1F and lands here.
    if ((value & 0xFF000000u) != 0xFF000000u)
        return QColor(); // clNone and other special values
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case clWindow:
        return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText:
        return palette.color(QPalette::Active, QPalette::WindowText);
    case clBtnFace:
        return palette.color(QPalette::Active, QPalette::Window);
    case clBtnShadow:
        return palette.color(QPalette::Active, QPalette::Dark);
    case clGrayText:
        // Grey text is taken from the Disabled group's window text.
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    default:
        return QColor();
    }
}

} // namespace zelmora
