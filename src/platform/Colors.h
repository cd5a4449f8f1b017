#pragma once

// Colours as the windows' designs name them: a 32-bit value that is either
// an RGB colour stored as $00BBGGRR, a system colour ($FF000000 plus the
// system colour's index, taken from the application's palette) or clNone.

#include <QColor>

#include <cstdint>

namespace zelmora {

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);

// The colour to paint with: RGB colours as they are, system colours from the
// application's palette; clNone and unknown system colours give an invalid
// QColor.
QColor ColorToQColor(TColor color);

} // namespace zelmora
