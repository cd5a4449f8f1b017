#pragma once

// The program's ANSI code page, Windows-1256: converted bytes are decoded with
// it for display, and the settings file is written in it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelmora {

inline constexpr int AnsiCodePageNumber = 1256;

char16_t AnsiToUnicode(std::uint8_t byte);

// One UTF-16 unit per byte.
void AppendAnsiAsUtf16(std::u16string& out, const std::uint8_t* bytes, std::size_t count);
std::u16string AnsiToUtf16(const std::uint8_t* bytes, std::size_t count);

void AppendAnsiAsUtf8(std::string& out, const std::uint8_t* bytes, std::size_t count);

// A character that Windows-1256 cannot represent becomes "?".
std::string UnicodeToAnsi(std::u16string_view text);

} // namespace zelmora
