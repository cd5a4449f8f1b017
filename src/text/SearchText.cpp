#include "SearchText.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

namespace zelmora {
namespace {

struct Exact {
    char16_t operator()(char16_t c) const { return c; }
    // Bits that may differ between the units that fold to c.
    char16_t caseBits(char16_t) const { return 0; }
};

// a..z to A..Z; every other unit as it is.
struct AsciiUpper {
    char16_t operator()(char16_t c) const
    {
        return static_cast<unsigned>(c - u'a') < 26u ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    }
    char16_t caseBits(char16_t c) const { return static_cast<unsigned>(c - u'A') < 26u ? u'a' - u'A' : 0; }
};

// The units of a text in reading order, folded: forwards from first, or
// backwards from first (first being then the last unit read).
template <bool Forward, class Fold>
struct Reader {
    const char16_t* first;
    Fold fold;
    char16_t raw(std::ptrdiff_t i) const
    {
        if constexpr (Forward)
            return first[i];
        else
            return *(first - i);
    }
    char16_t operator[](std::ptrdiff_t i) const { return fold(raw(i)); }
};

// The first occurrence of needle (at least one unit) in the n units of text,
// as an offset in reading order; -1 when there is none.
//
// The two-way matcher of Crochemore and Perrin: the needle is cut at a
// critical position, its right part compared first, and the period of the
// needle tells how far to move, so that the text is read a bounded number of
// times whatever it holds (no near miss makes it quadratic). Between the
// comparisons a plain loop moves the needle on to the next place where the
// text has the needle's first and last units under it. Its steps wait on
// nothing but one comparison, and a common letter alone (an alef, a lam)
// rarely stops it, so most texts cost little more than reading them once.
template <class Text>
std::ptrdiff_t TwoWay(const Text& text, std::ptrdiff_t n, const std::u16string& needle)
{
    const auto m = static_cast<std::ptrdiff_t>(needle.size());
    // Whether the window that ends at q begins and ends as the needle does:
    // both units of the text in one word with the case bit of a letter set,
    // one comparison, one branch that is rarely taken.
    const auto pair = [](char16_t last, char16_t first) { return std::uint32_t{last} << 16 | first; };
    const std::uint32_t caseBits = pair(text.fold.caseBits(needle[m - 1]), text.fold.caseBits(needle[0]));
    const std::uint32_t needleEnds = pair(needle[m - 1], needle[0]) | caseBits;
    const auto ends = [&](std::ptrdiff_t q) {
        return (pair(text.raw(q), text.raw(q - (m - 1))) | caseBits) == needleEnds;
    };

    // The maximal suffix of the needle under one order of the units and
    // under the other; the longer one gives the critical position.
    const auto maximalSuffix = [&](bool reverse, std::ptrdiff_t& period) {
        std::ptrdiff_t ip = -1, jp = 0, k = 1;
        period = 1;
        while (jp + k < m) {
            const char16_t a = needle[ip + k];
            const char16_t b = needle[jp + k];
            if (a == b) {
                if (k == period) {
                    jp += period;
                    k = 1;
                } else {
                    ++k;
                }
            } else if (reverse ? a < b : a > b) {
                jp += k;
                k = 1;
                period = jp - ip;
            } else {
                ip = jp++;
                k = period = 1;
            }
        }
        return ip;
    };
    std::ptrdiff_t p0 = 1, p1 = 1;
    const std::ptrdiff_t ms0 = maximalSuffix(false, p0);
    const std::ptrdiff_t ms1 = maximalSuffix(true, p1);
    std::ptrdiff_t ms = ms0;
    std::ptrdiff_t period = p0;
    if (ms1 > ms0) {
        ms = ms1;
        period = p1;
    }

    // A needle that is periodic remembers how much of its left part is
    // known to match after a move by the period.
    std::ptrdiff_t memory0 = 0;
    if (ms + 1 + period <= m && std::equal(needle.begin(), needle.begin() + (ms + 1), needle.begin() + period))
        memory0 = m - period;
    else
        period = std::max(ms, m - ms - 1) + 1;

    std::ptrdiff_t memory = 0;
    std::ptrdiff_t pos = 0;
    while (n - pos >= m) {
        std::ptrdiff_t q = pos + m - 1;
        if (!ends(q)) {
            // On to the next window with the needle's first and last units.
            memory = 0;
            do {
                ++q;
            } while (q < n && !ends(q));
            if (q >= n)
                return -1;
            pos = q - m + 1;
        }
        // The right part, from the critical position on.
        std::ptrdiff_t k = std::max(ms + 1, memory);
        while (k < m && needle[k] == text[pos + k])
            ++k;
        if (k < m) {
            pos += k - ms;
            memory = 0;
            continue;
        }
        // The left part, backwards, down to what is known to match.
        k = ms + 1;
        while (k > memory && needle[k - 1] == text[pos + k - 1])
            --k;
        if (k <= memory)
            return pos;
        pos += period;
        memory = memory0;
    }
    return -1;
}

template <class Fold>
std::int64_t Search(std::u16string_view text, std::u16string_view pattern, std::int64_t start, bool downward,
                    Fold fold)
{
    const auto n = static_cast<std::int64_t>(text.size());
    const auto m = static_cast<std::int64_t>(pattern.size());
    std::u16string needle(pattern.size(), u'\0');
    std::transform(pattern.begin(), pattern.end(), needle.begin(), fold);
    if (downward) {
        // Occurrences may begin at the 0-based index from or later.
        const std::int64_t from = std::max<std::int64_t>(start, 1) - 1;
        if (from > n - m)
            return -1;
        const std::ptrdiff_t found = TwoWay(Reader<true, Fold>{text.data() + from, fold}, n - from, needle);
        return found < 0 ? -1 : from + found + 1;
    }
    // Occurrences must lie within the 0-based indices 0 .. end - 1. Read
    // backwards from end - 1, the first one met is the one that begins last.
    if (start < 1)
        return -1;
    const std::int64_t end = std::min(start, n);
    if (end < m)
        return -1;
    std::reverse(needle.begin(), needle.end());
    const std::ptrdiff_t found = TwoWay(Reader<false, Fold>{text.data() + end - 1, fold}, end, needle);
    return found < 0 ? -1 : end - found - m + 1;
}

} // namespace

std::int32_t SearchText(std::u16string_view Text, std::u16string_view Pattern, std::int32_t StartPosition,
                        bool MatchCase, bool Downward)
{
    // Positions beyond the range of the result cannot be told: such a text is
    // searched in its first 2^31 - 1 units.
    Text = Text.substr(0, std::min<std::size_t>(Text.size(), std::numeric_limits<std::int32_t>::max()));
    if (Pattern.empty() || Pattern.size() > Text.size())
        return -1;
    const std::int64_t found = MatchCase ? Search(Text, Pattern, StartPosition, Downward, Exact{})
                                         : Search(Text, Pattern, StartPosition, Downward, AsciiUpper{});
    return static_cast<std::int32_t>(found);
}

} // namespace zelmora
