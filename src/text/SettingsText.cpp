/*
 * Reads and writes a settings file of key=value lines. SettingsReader takes the file's bytes over
 * any number of Feed calls and picks the encoding from a byte-order mark: UTF-8, UTF-16 in either
 * byte order, or otherwise the ANSI code page. It splits the bytes into lines at CR, LF or CR LF,
 * and passes each line that holds "=" and fits MaxLineBytes to SettingsText::Add, decoded to
 * UTF-16. Finish, called once after the last Feed, ends the last line and hands the text over.
 * FormatSettings writes entries back as ANSI text.
 */
#include "SettingsText.h"

#include "AnsiCodePage.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zelmora {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// Above U+FFFF the code point becomes a surrogate pair. For example, 0x1F600 less 0x10000 is
// 0xF600; 0xF600 >> 10 is 0x3D, giving D83D, and 0xF600 & 0x3FF is 0x200, giving DE00.
void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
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
    // Byte order picks the high byte: the bytes 3D 00 give 003D in little-endian order and 3D00 in
    // big-endian order.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        out.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return out;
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
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

SettingsText SettingsText::Parse(std::string_view bytes)
{
    SettingsReader reader;
    reader.Feed(bytes);
    return reader.Finish();
}

void SettingsText::Add(std::u16string line)
{
    // Only the first line of a key is kept, with keys compared up to their first "=". After
    // "Width=5", a later "width=9" is dropped, so Value always sees the first one.
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string::npos || lines_.size() >= MaxKeys)
        return;
    const std::u16string_view key = std::u16string_view(line).substr(0, equals);
    for (const std::u16string& kept : lines_) {
        if (SameKey(std::u16string_view(kept).substr(0, kept.find(u'=')), key))
            return;
    }
    lines_.push_back(std::move(line));
}

void SettingsReader::Feed(std::string_view bytes)
{
    if (encoding_ == Encoding::Unknown) {
        // head_ gathers at most three bytes, the length of the longest mark, across calls, so a
        // file fed one byte at a time is still recognised. The encoding stays Unknown only while
        // head_ is shorter than three bytes, and then bytes has been used up, so returning drops
        // nothing.
        const std::size_t wanted = std::min<std::size_t>(bytes.size(), 3 - head_.size());
        head_.append(bytes.substr(0, wanted));
        bytes.remove_prefix(wanted);
        Decide(false);
        if (encoding_ == Encoding::Unknown)
            return;
    }
    Take(bytes);
}

// The encoding, from the byte-order mark at the start, once enough bytes are
// there to tell (or at the end); the bytes after the mark are then read.
void SettingsReader::Decide(bool atEnd)
{
    constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF", Utf16LeMark = "\xFF\xFE", Utf16BeMark = "\xFE\xFF";
    const std::string_view head = head_;
    std::size_t mark = 0;
    if (StartsWith(head, Utf8Mark)) {
        encoding_ = Encoding::Utf8;
        mark = Utf8Mark.size();
    } else if (StartsWith(head, Utf16LeMark)) {
        encoding_ = Encoding::Utf16Le;
        mark = Utf16LeMark.size();
    } else if (StartsWith(head, Utf16BeMark)) {
        encoding_ = Encoding::Utf16Be;
        mark = Utf16BeMark.size();
    } else if (!atEnd && (StartsWith(Utf8Mark, head) || StartsWith(Utf16LeMark, head) || StartsWith(Utf16BeMark, head))) {
        return;   // the start of a mark so far: more bytes tell
    } else {
        encoding_ = Encoding::Ansi;
    }
    // Bytes fed together with the mark (for example the 41 in FF FE 41) are not lost: they go on
    // to Take under the encoding just chosen.
    const std::string rest = head_.substr(mark);
    head_.clear();
    Take(rest);
}

void SettingsReader::Take(std::string_view bytes)
{
    // In UTF-16, line breaks are found on whole units, because a 0A or 0D byte can be half of
    // another character. oddByte_ holds the first byte of a unit split between two Feed calls.
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        for (const char byte : bytes) {
            if (oddByte_ < 0) {
                oddByte_ = static_cast<std::uint8_t>(byte);
                continue;
            }
            const auto first = static_cast<std::uint8_t>(oddByte_);
            const auto second = static_cast<std::uint8_t>(byte);
            oddByte_ = -1;
            const char16_t unit = static_cast<char16_t>(encoding_ == Encoding::Utf16Be ? (first << 8) | second
                                                                                        : (second << 8) | first);
            if (unit == u'\r' || unit == u'\n') {
                if (!(unit == u'\n' && std::exchange(afterCr_, false))) {
                    EndLine();
                    afterCr_ = unit == u'\r';
                }
                continue;
            }
            afterCr_ = false;
            // Units other than line breaks are kept as raw bytes and decoded only when the line
            // ends.
            TakeByte(static_cast<char>(first));
            TakeByte(static_cast<char>(second));
        }
        return;
    }
    // Windows-1256 and UTF-8: CR and LF are never part of another character.
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        if (stop != at) {
            afterCr_ = false;
            const std::size_t length = std::size_t(stop - at);
            // Once a line passes MaxLineBytes, the rest of it is skipped, and EndLine drops the
            // whole line. Pieces of one line from several Feed calls are joined here.
            if (!lineTooLong_ && line_.size() + length <= SettingsText::MaxLineBytes)
                line_.append(at, length);
            else
                lineTooLong_ = true;
        }
        if (stop == end)
            return;
        const char breakChar = *stop;
        at = stop + 1;
        // An LF straight after a CR ends nothing, because the CR has already ended the line.
        // afterCr_ carries this across calls, so a CR LF split between two Feeds still counts as
        // one break.
        if (breakChar == '\n' && std::exchange(afterCr_, false))
            continue;
        EndLine();
        afterCr_ = breakChar == '\r';
    }
}

void SettingsReader::TakeByte(char byte)
{
    // The limit counts bytes, so a UTF-16 line holds half as many characters as an 8-bit one.
    if (line_.size() < SettingsText::MaxLineBytes)
        line_.push_back(byte);
    else
        lineTooLong_ = true;
}

// Whether the line's bytes hold "=" (in UTF-16, the unit 003D; elsewhere
// the byte 3D, which is never part of another character).
bool SettingsReader::LineHasEquals() const
{
    if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        // The "=" sign is 3D 00 in little-endian order and 00 3D in big-endian order. Only
        // unit-aligned pairs are checked, so the unit 3D3D does not count as "=".
        const std::size_t low = encoding_ == Encoding::Utf16Le ? 0 : 1;
        for (std::size_t i = 0; i + 1 < line_.size(); i += 2) {
            if (line_[i + low] == '=' && line_[i + 1 - low] == '\0')
                return true;
        }
        return false;
    }
    return line_.find('=') != std::string::npos;
}

void SettingsReader::EndLine()
{
    // Only a line that can be kept is decoded.
    if (line_.empty() && !lineTooLong_)
        return;
    // Checking the key limit and the "=" sign first avoids decoding lines that Add would drop
    // anyway.
    if (!lineTooLong_ && text_.lines_.size() < SettingsText::MaxKeys && LineHasEquals()) {
        const std::string_view bytes = line_;
        switch (encoding_) {
        case Encoding::Utf8:
            text_.Add(DecodeUtf8(bytes));
            break;
        case Encoding::Utf16Le:
            text_.Add(DecodeUtf16(bytes, false));
            break;
        case Encoding::Utf16Be:
            text_.Add(DecodeUtf16(bytes, true));
            break;
        default:
            text_.Add(AnsiToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            break;
        }
    }
    line_.clear();
    lineTooLong_ = false;
}

SettingsText SettingsReader::Finish()
{
    // A file shorter than a mark, or one that was never fed, is decided here.
    if (encoding_ == Encoding::Unknown)
        Decide(true);
    // The last line needs no line break; a lone last byte of UTF-16 is dropped.
    if (!line_.empty() || lineTooLong_)
        EndLine();
    // text_ is moved out, so the reader holds nothing useful after Finish.
    return std::move(text_);
}

std::optional<std::u16string> SettingsText::Value(std::u16string_view key) const
{
    for (const std::u16string& line : lines_) {
        const std::size_t equals = line.find(u'=');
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

// Spaces and tabs may lead, and one sign may follow them; from there to the end, only digits are
// allowed. So "  -12" gives -12, while "12 ", "+" and "" give nothing.
std::optional<std::int32_t> ParseInteger(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    // Allowing a magnitude of 2^31 lets "-2147483648" parse, while "2147483648" is turned away at
    // the final check. Checking on each digit keeps the int64 sum from overflowing.
    constexpr std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string FormatSettings(const std::vector<std::pair<std::u16string, std::u16string>>& entries)
{
    std::u16string text;
    // Each entry becomes "key=value" ended by CR LF, which Take reads back as a single line break.
    for (const auto& [key, value] : entries) {
        text += key;
        text += u'=';
        text += value;
        text += u"\r\n";
    }
    return UnicodeToAnsi(text);
}

} // namespace zelmora
