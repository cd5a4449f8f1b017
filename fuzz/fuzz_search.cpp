// Fuzzes the text search against a plain reference: every position tried in
// turn. Both directions, both letter-case modes, any start position.
//
// Input: a flags byte (bit 0 match case, bit 1 downward), a start byte, a
// pattern length byte, then the units of the pattern and the text. Bytes
// below 0x80 pick one of a few units (so matches and near misses are common),
// others give Arabic letters.

#include "SearchText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

char16_t Unit(std::uint8_t byte)
{
    static constexpr char16_t Few[] = {u'a', u'A', u'b', u'B', u'z', u'[', 0x0628, 0xD83D};
    return (byte & 0x80) ? static_cast<char16_t>(0x0600 + (byte & 0x7F)) : Few[byte & 7];
}

char16_t Folded(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::int32_t Reference(std::u16string_view text, std::u16string_view pattern, std::int32_t start, bool matchCase,
                       bool downward)
{
    const auto n = static_cast<std::int32_t>(text.size());
    const auto m = static_cast<std::int32_t>(pattern.size());
    if (m == 0 || m > n)
        return -1;
    const auto matchesAt = [&](std::int32_t p) {
        for (std::int32_t i = 0; i < m; ++i) {
            const char16_t a = text[static_cast<std::size_t>(p + i)];
            const char16_t b = pattern[static_cast<std::size_t>(i)];
            if (matchCase ? a != b : Folded(a) != Folded(b))
                return false;
        }
        return true;
    };
    if (downward) {
        for (std::int32_t p = std::max(start, 1) - 1; p + m <= n; ++p) {
            if (matchesAt(p))
                return p + 1;
        }
        return -1;
    }
    if (start < 1)
        return -1;
    for (std::int32_t p = std::min(start, n) - m; p >= 0; --p) {
        if (matchesAt(p))
            return p + 1;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool matchCase = data[0] & 1;
    const bool downward = data[0] & 2;
    // Around the text's length: below 1, inside, and beyond the end.
    const std::int32_t start = static_cast<std::int32_t>(data[1]) - 8;
    std::size_t patternLength = data[2];
    data += 3;
    size -= 3;
    patternLength = std::min(patternLength % 16, size);
    std::u16string pattern, text;
    for (std::size_t i = 0; i < size; ++i)
        (i < patternLength ? pattern : text).push_back(Unit(data[i]));

    const std::int32_t found = zelmora::SearchText(text, pattern, start, matchCase, downward);
    if (found != Reference(text, pattern, start, matchCase, downward))
        std::abort();
    return 0;
}
