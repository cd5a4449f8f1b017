#pragma once

// The text of Setting.ini: key=value lines, read from the file's bytes and
// written back as bytes. No file access here: the window reads and writes the
// file, this unit only turns bytes into values and values into bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmora {

// The lines of a settings file, in the order of the file.
class SettingsText {
public:
    // Decodes bytes: UTF-8 or UTF-16 (either byte order) when they start with
    // that byte-order mark, else Windows-1256. Lines end at CR LF, LF or CR.
    static SettingsText Parse(std::string_view bytes);

    // The value of the first line whose part before its first "=" is key,
    // letter case ignored; the value is everything after that "=", as it
    // stands. Nothing when no line names key.
    std::optional<std::u16string> Value(std::u16string_view key) const;

    // The value of key read as a signed 32-bit decimal integer; nothing when
    // the key is missing or its value is not such a number.
    std::optional<std::int32_t> Integer(std::u16string_view key) const;

    const std::vector<std::u16string>& Lines() const { return lines_; }

private:
    std::vector<std::u16string> lines_;
};

// Reads text as a signed 32-bit decimal integer: leading blanks, an optional
// sign and digits, nothing after them. Nothing when it is not such a number
// or lies outside the 32-bit range.
std::optional<std::int32_t> ParseInteger(std::u16string_view text);

// The bytes of a settings file holding entries in their order: each line
// key "=" value ended by CR LF, in Windows-1256, without a byte-order mark. A
// character that Windows-1256 cannot represent is written as "?".
std::string FormatSettings(const std::vector<std::pair<std::u16string, std::u16string>>& entries);

} // namespace zelmora
