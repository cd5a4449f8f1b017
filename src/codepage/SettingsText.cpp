/*
 * Turns settings bytes into lines and values, and back. Parse decodes the bytes by their
 * byte-order mark and splits them into lines. Value scans those lines for the first key match, and
 * Integer reads that value with ParseInteger. FormatSettings goes the other way, joining entries
 * into CR LF lines encoded to Windows-1256.
 */
#include "SettingsText.h"

#include "AnsiCodePage.h"
#include "Utf8Sequence.h"

#include <limits>

namespace zelmora {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    // substr clamps at the end, so bytes shorter than prefix simply compare unequal.
    return bytes.substr(0, prefix.size()) == prefix;
}

void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Above U+FFFF the code point becomes a surrogate pair. For U+1F600, subtracting 0x10000
        // leaves 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Malformed sequences become U+FFFD, one per byte that cannot start or
// continue a sequence.
std::u16string DecodeUtf8(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        // Each step appends the Char that ReadUtf8 reports for the sequence at i and advances by
        // its Length.
        const Utf8Sequence sequence = ReadUtf8(data + i, bytes.size() - i);
        AppendCodePoint(out, sequence.Char);   // a sequence cut off by the end is malformed here
        i += sequence.Length;
    }
    return out;
}

// A lone last byte is dropped.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        // Each pair is taken as it stands, with no surrogate check: after FF FE, the bytes 41 00
        // read as 0x0041.
        out.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return out;
}

std::u16string DecodeSettingsBytes(std::string_view bytes)
{
    // The mark itself is dropped before decoding.
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return DecodeUtf8(bytes.substr(3));
    if (StartsWith(bytes, "\xFF\xFE"))
        return DecodeUtf16(bytes.substr(2), false);
    if (StartsWith(bytes, "\xFE\xFF"))
        return DecodeUtf16(bytes.substr(2), true);
    return AnsiToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Keys compare as the program's own keys do: ASCII letters in either case.
bool SameKey(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z fold; every other character must match exactly.
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

SettingsText SettingsText::Parse(std::string_view bytes)
{
    const std::u16string text = DecodeSettingsBytes(bytes);
    SettingsText result;
    std::size_t start = 0;
    const std::size_t size = text.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        result.lines_.emplace_back(text, start, end - start);
        // CR LF counts as one break, and a final break starts no empty line. So a\r\n\r\nb gives
        // a, an empty line and b, and empty bytes give no lines.
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

std::optional<std::u16string> SettingsText::Value(std::u16string_view key) const
{
    for (const std::u16string& line : lines_) {
        const std::size_t equals = line.find(u'=');
        // The key is compared with the raw text before "=", so the line Key = 5 names "Key " with
        // its space and does not match Key.
        if (equals != std::u16string::npos && SameKey(std::u16string_view(line).substr(0, equals), key))
            return line.substr(equals + 1);
    }
    return std::nullopt;
}

std::optional<std::int32_t> SettingsText::Integer(std::u16string_view key) const
{
    const std::optional<std::u16string> value = Value(key);
    return value ? ParseInteger(*value) : std::nullopt;
}

std::optional<std::int32_t> ParseInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Empty text, blanks only or a lone sign is no number.
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    // limit is 2147483648, the magnitude of the smallest int32. Stopping as soon as it is passed
    // keeps the int64 from overflowing on long digit runs.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only a positive value can still be out of range here: -2147483648 passes as the smallest
    // int32, while 2147483648 reaches this test and is refused.
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string FormatSettings(const std::vector<std::pair<std::u16string, std::u16string>>& entries)
{
    std::u16string text;
    for (const auto& [key, value] : entries) {
        text += key;
        text += u'=';
        text += value;
        text += u"\r\n";
    }
    // Every line ends with CR LF, the last one too.
    return UnicodeToAnsi(text);
}

} // namespace zelmora
