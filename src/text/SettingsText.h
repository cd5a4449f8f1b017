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

// The key=value lines of a settings file. Only what a lookup can find is
// kept: the first line of each key (letter case ignored), at most MaxKeys
// keys, and no line longer than MaxLineBytes bytes; so whatever a file holds,
// reading it takes time in proportion to its size and memory of at most
// about MaxKeys * MaxLineBytes * 2 bytes. A file the program wrote holds
// sixteen short lines.
class SettingsText {
public:
    static constexpr std::size_t MaxKeys = 256;
    static constexpr std::size_t MaxLineBytes = 4096;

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

    // The lines kept, each a key, "=" and its value, in the order of the file.
    const std::vector<std::u16string>& Lines() const { return lines_; }

private:
    friend class SettingsReader;
    // Keeps line when it names a key not yet kept and there is room for it.
    void Add(std::u16string line);

    std::vector<std::u16string> lines_;
};

// Reads the bytes of a settings file in pieces of any size, as they come from
// the file, to the same result as SettingsText::Parse of the whole; holds no
// more than one line at a time besides what it keeps.
class SettingsReader {
public:
    void Feed(std::string_view bytes);
    SettingsText Finish();

private:
    enum class Encoding { Unknown, Ansi, Utf8, Utf16Le, Utf16Be };
    void Decide(bool atEnd);
    void Take(std::string_view bytes);
    void TakeByte(char byte);
    void EndLine();
    bool LineHasEquals() const;

    Encoding encoding_ = Encoding::Unknown;
    std::string head_;          // the first bytes, until the encoding is known
    std::string line_;          // the bytes of the line being read
    bool lineTooLong_ = false;  // that line is longer than a kept line can be
    bool afterCr_ = false;      // the last line ended with CR: an LF now ends nothing
    int oddByte_ = -1;          // UTF-16: the first byte of a unit not yet complete
    SettingsText text_;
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
