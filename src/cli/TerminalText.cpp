/*
 * Makes arbitrary bytes printable on one terminal line. Escaped copies printable ASCII and
 * well-formed UTF-8 sequences unchanged, and uses Utf8Length to check each sequence that starts at
 * a byte of 0x80 or above. Every other byte becomes a backslash escape.
 */
#include "TerminalText.h"

#include <cstddef>
#include <cstdint>

namespace zelmora::cli {
namespace {

// The length of the well-formed UTF-8 sequence at the start of Text, or 0.
std::size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // Lead bytes 0xC0 and 0xC1 are refused here, since they can only start overlong two-byte
    // forms. Leads from 0xF5 up would start code points past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, so each of its bytes is escaped on its
    // own.
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds its low six bits; for example, E2 82 AC builds 0x20AC.
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1Control = code >= 0x80 && code <= 0x9F;   // terminals obey these too
    // For example, C2 85 decodes to U+0085, a C1 control, and is refused. E0 80 80 is an overlong
    // form of zero and is refused too.
    if (overlong || surrogate || c1Control || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

std::string Escaped(std::string_view text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // 0x7F (DEL) lies outside this range and is written as \x7f.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // Utf8Length returns 0 for an invalid sequence, and only the lead byte is then
            // escaped. The bytes after it are judged again on their own.
            if (const std::size_t length = Utf8Length(text.substr(i))) {
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
        }
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out.append("\\x").append(1, Hex[c >> 4]).append(1, Hex[c & 0xF]);
        ++i;
    }
    return out;
}

} // namespace zelmora::cli
