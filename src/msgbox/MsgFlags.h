#pragma once

// The flag word of a message box (the bit layout of the Windows MessageBox
// type flags) and the ids of the buttons that close it.

#include <cstdint>

namespace zelmora {

// Button sets, bits 0 to 2.
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
// Initial keyboard selection.
inline constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr std::uint32_t MB_DEFBUTTON4 = 0x300;
// The help image.
inline constexpr std::uint32_t MB_HELP = 0x4000;
// Right-aligned title and text, mirrored button row, Arabic captions.
inline constexpr std::uint32_t MB_RIGHT = 0x80000;
// Right-to-left reading order and the larger message font.
inline constexpr std::uint32_t MB_RTLREADING = 0x100000;

// Results: the id of the button that closed the box, or 0.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDHELP = 9;

} // namespace zelmora
