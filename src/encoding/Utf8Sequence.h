#pragma once

// Reads one UTF-8 sequence. Shared by every UTF-8 reader of the program (the
// standard pages' decoder, the settings file), so malformed input is replaced
// the same way everywhere.

#include <cstddef>
#include <cstdint>

namespace zelmora {

inline constexpr char32_t ReplacementChar = 0xFFFD;

struct Utf8Sequence {
    char32_t Char = ReplacementChar;   // U+FFFD when the bytes are malformed
    std::size_t Length = 1;            // bytes the sequence (or the malformed run) spans
    bool Cut = false;                  // a valid start that goes on past the bytes given
};

// The sequence at In, of Count > 0 bytes available. A byte that cannot start a
// sequence is one U+FFFD; a sequence broken by a byte that cannot continue it,
// an overlong form, a surrogate or a value past U+10FFFF is one U+FFFD over the
// bytes read. When the bytes end inside a sequence that is so far valid, Cut
// is set and Length counts the bytes read.
inline Utf8Sequence ReadUtf8(const std::uint8_t* In, std::size_t Count)
{
    const std::uint8_t lead = In[0];
    if (lead < 0x80)
        return {lead, 1, false};
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, c = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, c = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, c = lead & 0x07, minimum = 0x10000;
    else
        return {};
    std::size_t got = 1;
    while (got < length && got < Count && (In[got] & 0xC0) == 0x80) {
        c = (c << 6) | (In[got] & 0x3F);
        ++got;
    }
    if (got < length)
        return {ReplacementChar, got, got == Count};
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {ReplacementChar, length, false};
    return {c, length, false};
}

} // namespace zelmora
