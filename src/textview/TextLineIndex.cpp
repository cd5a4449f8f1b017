/*
 * Splits a text into lines at LF, CR or CR LF. Lines longer than LongLineLength are further cut
 * into blocks of at most BlockTarget units, at places where display allows a cut. build fills the
 * line starts and a list of long lines, sorted by line, each with its cuts and the number of extra
 * blocks before it. The lookups translate between positions, lines and block indexes by binary
 * search over these two arrays.
 */
#include "TextLineIndex.h"

#include <algorithm>

namespace zelmora {

namespace {

bool IsJoiner(char16_t c)
{
    return c == 0x200C || c == 0x200D;  // zero width non-joiner / joiner
}

} // namespace

// A piece may start at p unless p splits a surrogate pair, touches a joiner on either side, or
// falls before a mark. p must lie in [1, size), since both s[p - 1] and s[p] are read.
bool IsCuttableAt(const char16_t* s, int size, int p)
{
    const char16_t c = s[p];
    const char16_t before = s[p - 1];
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(before))
        return false;
    if (IsJoiner(c) || IsJoiner(before))
        return false;
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && p + 1 < size && QChar::isLowSurrogate(s[p + 1]))
        code = QChar::surrogateToUcs4(c, s[p + 1]);
    return !QChar::isMark(code);
}

int FindDisplayCut(const QString& text, int from, int limit)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    const int size = static_cast<int>(text.size());
    limit = std::min(limit, size);
    if (limit <= from + 1)
        return limit;
    const int half = from + (limit - from) / 2;
    // After a space: cut at p where s[p - 1] is a space.
    for (int p = limit; p > half; --p) {
        if ((s[p - 1] == u' ' || s[p - 1] == u'\t') && (p == size || IsCuttableAt(s, size, p)))
            return p;
    }
    if (limit == size)
        return limit;
    for (int p = limit; p > from + 1; --p) {
        if (IsCuttableAt(s, size, p))
            return p;
    }
    // Nothing but marks and joiners: keep at least surrogate pairs whole.
    if (QChar::isLowSurrogate(s[limit]) && QChar::isHighSurrogate(s[limit - 1]) && limit - 1 > from)
        return limit - 1;
    return limit;
}

void TextLineIndex::build(QString text)
{
    text_ = std::move(text);
    lineStarts_.clear();
    longLines_.clear();
    extraBlocks_ = 0;
    longestBlock_ = 0;
    longestLine_ = 0;

    const auto* s = reinterpret_cast<const char16_t*>(text_.utf16());
    const int n = static_cast<int>(text_.size());
    lineStarts_.reserve(static_cast<std::size_t>(n / 64 + 1));
    lineStarts_.push_back(0);
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // The first test lets every unit above CR through with a single comparison.
        if (c > u'\r' || (c != u'\n' && c != u'\r'))
            continue;
        const int end = i;
        // CR LF is one break, so the next line starts after the LF.
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        addLine(start, end);
        start = i + 1;
        lineStarts_.push_back(start);
    }
    // The text after the last break is always a line; it is empty when the text ends with a break.
    addLine(start, n);
    lineStarts_.shrink_to_fit();
}

void TextLineIndex::addLine(int start, int end)
{
    const int length = end - start;
    longestLine_ = std::max(longestLine_, length);
    if (length <= LongLineLength) {
        longestBlock_ = std::max(longestBlock_, length);
        return;
    }
    LongLine entry;
    // lineStarts_ holds this line's start but not yet the next one, so its size less one is this
    // line's number. This depends on build calling addLine before it pushes the next start.
    entry.line = static_cast<int>(lineStarts_.size()) - 1;
    entry.extraBefore = extraBlocks_;
    int from = start;
    while (end - from > BlockTarget) {
        int cut = FindDisplayCut(text_, from, from + BlockTarget);
        if (cut <= from)
            cut = from + BlockTarget;
        longestBlock_ = std::max(longestBlock_, cut - from);
        entry.cuts.push_back(cut);
        from = cut;
    }
    longestBlock_ = std::max(longestBlock_, end - from);
    extraBlocks_ += static_cast<int>(entry.cuts.size());
    longLines_.push_back(std::move(entry));
}

int TextLineIndex::lineEnd(int line) const
{
    if (line + 1 >= lineCount())
        return length();
    const int next = lineStarts_[line + 1];
    const QChar* s = text_.constData();
    // The CR counts as part of the break only when it lies inside this line.
    const bool crlf = s[next - 1] == u'\n' && next - 2 >= lineStarts_[line] && s[next - 2] == u'\r';
    return next - (crlf ? 2 : 1);
}

int TextLineIndex::lineOfPosition(int pos) const
{
    pos = std::clamp(pos, 0, length());
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
    // A position on a line break belongs to the line that the break ends.
    return static_cast<int>(it - lineStarts_.begin()) - 1;
}

const TextLineIndex::LongLine* TextLineIndex::longLineOf(int line) const
{
    const auto it = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                     [](const LongLine& e, int l) { return e.line < l; });
    return it != longLines_.end() && it->line == line ? &*it : nullptr;
}

int TextLineIndex::blocksOfLine(int line) const
{
    const LongLine* e = longLineOf(line);
    return e ? static_cast<int>(e->cuts.size()) + 1 : 1;
}

int TextLineIndex::firstBlockOfLine(int line) const
{
    const auto it = std::lower_bound(longLines_.begin(), longLines_.end(), line,
                                     [](const LongLine& e, int l) { return e.line < l; });
    if (it != longLines_.end() && it->line == line)
        return line + it->extraBefore;
    if (it == longLines_.begin())
        return line;
    const LongLine& previous = *(it - 1);
    return line + previous.extraBefore + static_cast<int>(previous.cuts.size());
}

TextLineIndex::Block TextLineIndex::block(int index) const
{
    // The last long line whose first block is at or before index.
    const auto it = std::upper_bound(longLines_.begin(), longLines_.end(), index,
                                     [](int b, const LongLine& e) { return b < e.line + e.extraBefore; });
    Block result;
    if (it != longLines_.begin()) {
        const LongLine& e = *(it - 1);
        const int first = e.line + e.extraBefore;
        const int cuts = static_cast<int>(e.cuts.size());
        if (index - first <= cuts) {
            const int sub = index - first;
            result.line = e.line;
            result.start = sub == 0 ? lineStarts_[e.line] : e.cuts[sub - 1];
            result.lastOfLine = sub == cuts;
            result.end = result.lastOfLine ? lineEnd(e.line) : e.cuts[sub];
            return result;
        }
        result.line = index - e.extraBefore - cuts;
    } else {
        result.line = index;
    }
    result.start = lineStarts_[result.line];
    result.end = lineEnd(result.line);
    return result;
}

int TextLineIndex::blockOfPosition(int pos) const
{
    pos = std::clamp(pos, 0, length());
    const int line = lineOfPosition(pos);
    const int first = firstBlockOfLine(line);
    const LongLine* e = longLineOf(line);
    if (!e)
        return first;
    // A position equal to a cut belongs to the block that starts there.
    const auto it = std::upper_bound(e->cuts.begin(), e->cuts.end(), pos);
    return first + static_cast<int>(it - e->cuts.begin());
}

} // namespace zelmora
