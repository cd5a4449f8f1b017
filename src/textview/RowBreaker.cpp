/*
 * Finds where rows begin by walking the line once and adding up the advance of each UTF-16 unit. A
 * row breaks at the last blank that fits, or else at the nearest earlier position that
 * IsCuttableAt allows.
 */
#include "RowBreaker.h"

#include "TextLineIndex.h"

#include <cmath>

namespace zelmora {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::vector<int> BreakIntoRows(const QString& text, int start, int end, const RowBreakMetrics& metrics)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    std::vector<int> rows{start};
    const double tab = metrics.tabWidth > 0 ? metrics.tabWidth : 1;
    float* known = metrics.known;
    const auto advanceAt = [&](int p, double x) -> double {
        const char16_t c = s[p];
        if (c == u'\t')
            return tab - std::fmod(x, tab);
        if (!known)
            return metrics.advance(c);
        float& a = known[c];
        if (a < 0)
            a = static_cast<float>(metrics.advance(c));
        return a;
    };
    int rowStart = start;
    int lastBreak = -1;   // where a row may begin after a blank of this row
    double x = 0;
    for (int p = start; p < end; ++p) {
        const double w = advanceAt(p, x);
        // Blanks never set off a break. They may hang past the row's end, and the row then starts
        // at the first non-blank after them.
        if (x + w > metrics.width && p > rowStart && !IsBlank(s[p])) {
            // Example: width 10, every unit 1 wide, text "aaaa bbbbbbbb". At p = 10, x would reach
            // 11, so the row breaks at 5, just after the space, and x restarts at 5, the width of
            // positions 5 to 9.
            int next = lastBreak > rowStart ? lastBreak : p;
            if (next == p) {
                // With no blank, step back to the nearest position where a row may begin. If there
                // is none after rowStart, cut at p anyway.
                while (next > rowStart + 1 && !IsCuttableAt(s, end, next))
                    --next;
                if (!IsCuttableAt(s, end, next))
                    next = p;
            }
            rows.push_back(next);
            rowStart = next;
            lastBreak = -1;
            x = 0;
            for (int q = next; q < p; ++q)
                x += advanceAt(q, x);
            // What is carried over may itself be too wide (one long word): go on breaking it.
            if (x + advanceAt(p, x) > metrics.width && p > rowStart) {
                // Stepping p back makes the loop test the same unit again against the new row, so
                // a word wider than a row is cut again and again. The test p > rowStart stops this
                // when the new row begins at p.
                --p;
                continue;
            }
        }
        x += advanceAt(p, x);
        if (IsBlank(s[p]))
            lastBreak = p + 1;
    }
    return rows;
}

} // namespace zelmora
