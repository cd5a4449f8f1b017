#include "SearchText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

using zelmora::SearchText;

namespace {

// ASCII as it is, any other unit as \uXXXX.
std::string Show(std::u16string_view text)
{
    std::string shown;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            shown += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            shown += escaped;
        }
    }
    return shown;
}

// The search written the obvious way: every position tried in turn.
std::int32_t Reference(std::u16string_view text, std::u16string_view pattern, std::int32_t start, bool matchCase,
                       bool downward)
{
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    const auto equal = [&](char16_t a, char16_t b) { return matchCase ? a == b : upper(a) == upper(b); };
    const int n = int(text.size());
    const int length = int(pattern.size());
    const auto occursAt = [&](int p) {  // 1-based
        if (p < 1 || p + length - 1 > n)
            return false;
        for (int k = 0; k < length; ++k) {
            if (!equal(text[p - 1 + k], pattern[k]))
                return false;
        }
        return true;
    };
    if (length == 0)
        return -1;
    if (downward) {
        for (int p = std::max(start, 1); p <= n; ++p) {
            if (occursAt(p))
                return p;
        }
        return -1;
    }
    if (start < 1)
        return -1;
    for (int p = std::min(start, n) - length + 1; p >= 1; --p) {
        if (occursAt(p))
            return p;
    }
    return -1;
}

TEST(SearchText, Cases)
{
    struct Case {
        std::u16string_view text;
        std::u16string_view pattern;
        std::int32_t start;
        bool matchCase;
        bool downward;
        std::int32_t expected;
    };
    const Case cases[] = {
        // A partial match that fails does not hide an overlapping occurrence.
        {u"aaab", u"aab", 1, true, true, 2},
        {u"aaaa", u"aa", 1, true, true, 1},
        {u"aaaa", u"aa", 2, true, true, 2},
        {u"abcabc", u"abc", 2, true, true, 4},
        {u"abcabc", u"abc", 5, true, true, -1},
        // Nothing to find, or nowhere to find it.
        {u"abc", u"", 1, true, true, -1},
        {u"", u"a", 1, true, true, -1},
        {u"ab", u"abc", 1, true, true, -1},
        {u"abc", u"c", 4, true, true, -1},
        {u"abc", u"a", 0, true, true, 1},
        // Upward: the occurrence must end at or before the start position.
        {u"abcabc", u"abc", 5, true, false, 1},
        {u"abcabc", u"abc", 6, true, false, 4},
        {u"abcabc", u"abc", 2, true, false, -1},
        {u"abc", u"c", 100, true, false, 3},
        {u"abc", u"a", 0, true, false, -1},
        {u"aaaa", u"aa", 3, true, false, 2},
        // Only the ASCII letters are folded, and only without match case.
        {u"xabc", u"ABC", 1, false, true, 2},
        {u"xaBc", u"ABC", 1, false, true, 2},
        {u"xabc", u"ABC", 1, true, true, -1},
        {u"xZ", u"z", 1, false, true, 2},
        {u"@[`{", u"{", 1, false, true, 4},
        {u"@[`{", u"`", 1, false, true, 3},
        {u"`{@[", u"[", 1, false, true, 4},
        {u"`{@[", u"@", 1, false, true, 3},
        {u"\u00e9", u"\u00c9", 1, false, true, -1},
        {u"\u0643\u062a\u0627\u0628", u"\u062a\u0627", 1, false, true, 2},
        {u"\u0643\u062a\u0627\u0628", u"\u062a\u0623", 1, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text " << Show(c.text) << " pattern " << Show(c.pattern) << " start "
                                          << c.start << (c.downward ? " down" : " up")
                                          << (c.matchCase ? " case" : ""));
        EXPECT_EQ(SearchText(c.text, c.pattern, c.start, c.matchCase, c.downward), c.expected);
    }
}

TEST(SearchText, AgreesWithTheReferenceOnRandomTexts)
{
    struct Sweep {
        std::u16string_view alphabet;
        int maxText;
        int maxPattern;
    };
    // Letters of both cases, the signs next to them, Arabic letters; and two
    // letters, whose texts are full of repeats and near misses.
    const Sweep sweeps[] = {{u"aAbB@`\u0627\u0628", 10, 4}, {u"ab", 40, 7}};
    std::mt19937 random(7);
    for (const Sweep& sweep : sweeps) {
        const auto make = [&](int maxLength) {
            std::u16string s(random() % (maxLength + 1), u' ');
            for (char16_t& c : s)
                c = sweep.alphabet[random() % sweep.alphabet.size()];
            return s;
        };
        for (int round = 0; round < 3000; ++round) {
            const std::u16string text = make(sweep.maxText);
            const std::u16string pattern = make(sweep.maxPattern);
            const int n = int(text.size());
            for (int start = -1; start <= n + 2; ++start) {
                for (bool matchCase : {false, true}) {
                    for (bool downward : {false, true}) {
                        ASSERT_EQ(SearchText(text, pattern, start, matchCase, downward),
                                  Reference(text, pattern, start, matchCase, downward))
                            << "text " << Show(text) << " pattern " << Show(pattern) << " start " << start
                            << (downward ? " down" : " up") << (matchCase ? " case" : "");
                    }
                }
            }
        }
    }
}

TEST(SearchText, FindsTheOccurrenceAfterALongNearMiss)
{
    // 999 letters that match and one that does not, again and again, then the
    // real occurrence at the very end, and the same backwards.
    const std::u16string pattern = std::u16string(999, u'a') + u'b';
    const std::u16string text = std::u16string(100000, u'a') + u'B';
    EXPECT_EQ(SearchText(text, pattern, 1, false, true), 100001 - 999);
    EXPECT_EQ(SearchText(text, pattern, 1, true, true), -1);
    const std::u16string reversed = u'B' + std::u16string(100000, u'a');
    EXPECT_EQ(SearchText(reversed, std::u16string(1, u'b') + std::u16string(999, u'a'), 100001, false, false), 1);
}

} // namespace
