#include "ReadingOrder.h"

#include "TextLineIndex.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace zelmora {

namespace {

struct Stretch {
    int start = 0;
    int end = 0;
    bool against = false;
};

// Most long lines are letters of one direction with spaces and punctuation
// between them, and resolving a few million characters takes ICU a quarter
// of a second: such a line is read here from its strong letters alone. In it
// the letters, and everything between the first and the last of them, are at
// one level; what comes before the first and after the last is at the
// paragraph's. Anything else (both directions, numbers, explicit embeddings,
// tabs, characters outside the basic plane) is left to ICU.
std::optional<std::vector<Stretch>> OneDirectionStretches(const QString& text, int start, int end, bool rightToLeft)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
    bool left = false;
    bool right = false;
    int first = -1;
    int last = -1;   // after the last strong letter and the marks on it
    for (int p = start; p < end; ++p) {
        const char16_t c = s[p];
        if (c < 0x80 && c != u'\t' && !(c >= u'0' && c <= u'9')) {
            // ASCII letters are the only strong ones below 0x80 (tabs and digits are not neutral).
            if ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') {
                left = true;
                if (first < 0)
                    first = p;
                last = p + 1;
            } else if (c < 0x20 && c != u' ') {
                return std::nullopt;
            }
            continue;
        }
        if (QChar::isSurrogate(c))
            return std::nullopt;
        switch (QChar::direction(c)) {
        case QChar::DirL:
            left = true;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            right = true;
            break;
        case QChar::DirNSM:
            if (last == p)
                last = p + 1;
            continue;
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirCS:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirBN:
            continue;
        default:   // numbers, tabs, paragraph ends, embeddings and isolates
            return std::nullopt;
        }
        if (left && right)
            return std::nullopt;
        if (first < 0)
            first = p;
        last = p + 1;
    }
    if (first < 0 || right == rightToLeft)
        return std::vector<Stretch>{{start, end, false}};
    std::vector<Stretch> stretches;
    if (start < first)
        stretches.push_back({start, first, false});
    stretches.push_back({first, last, true});
    if (last < end)
        stretches.push_back({last, end, false});
    return stretches;
}

// The stretches of text[start, end) at the paragraph's level and against it,
// in the order of the text. Without ICU's answer the line is read as one
// stretch at the paragraph's level, as each piece's own layout would read it.
std::vector<Stretch> StretchesOf(const QString& text, int start, int end, bool rightToLeft)
{
    if (std::optional<std::vector<Stretch>> simple = OneDirectionStretches(text, start, end, rightToLeft))
        return std::move(*simple);
    const int length = end - start;
    const UBiDiLevel paragraph = rightToLeft ? 1 : 0;
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(length, 0, &error), &ubidi_close);
    if (U_SUCCESS(error))
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(text.utf16()) + start, length, paragraph, nullptr,
                      &error);
    if (U_FAILURE(error))
        return {{start, end, false}};
    switch (ubidi_getDirection(bidi.get())) {
    case UBIDI_LTR:
        return {{start, end, rightToLeft}};
    case UBIDI_RTL:
        return {{start, end, !rightToLeft}};
    default:
        break;
    }
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &error);
    if (U_FAILURE(error) || !levels)
        return {{start, end, false}};
    std::vector<Stretch> stretches;
    int from = 0;
    bool against = levels[0] > paragraph;
    for (int i = 1; i < length; ++i) {
        const bool here = levels[i] > paragraph;
        if (here != against) {
            stretches.push_back({start + from, start + i, against});
            from = i;
            against = here;
        }
    }
    stretches.push_back({start + from, end, against});
    return stretches;
}

} // namespace

ReadingOrder::ReadingOrder(const QString& text, int start, int end, bool rightToLeft, int pieceLength)
{
    const int most = std::max(2, pieceLength);
    // The next cut after from, at most `most` on, and not before `earliest`.
    const auto cutAfter = [&](int from, int earliest, int limit) {
        if (limit - from <= most)
            return limit;
        const int cut = FindDisplayCut(text, std::max(from, earliest - 1), from + most);
        return std::clamp(cut, std::max(from + 1, earliest), limit);
    };
    int gathered = start;   // where the piece being gathered at the paragraph's level begins
    for (const Stretch& s : StretchesOf(text, start, end, rightToLeft)) {
        if (s.against && s.end - s.start > most) {
            if (gathered < s.start)
                pieces_.push_back({gathered, s.start, false});
            const std::size_t first = pieces_.size();
            for (int p = s.start; p < s.end;) {
                const int cut = cutAfter(p, p + 1, s.end);
                pieces_.push_back({p, cut, true});
                p = cut;
            }
            std::reverse(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.end());
            gathered = s.end;
        } else if (s.against) {
            // A short run against the paragraph stays whole in one piece.
            if (s.end - gathered > most && gathered < s.start) {
                pieces_.push_back({gathered, s.start, false});
                gathered = s.start;
            }
        } else {
            while (s.end - gathered > most) {
                const int cut = cutAfter(gathered, s.start, s.end);
                pieces_.push_back({gathered, cut, false});
                gathered = cut;
            }
        }
    }
    if (gathered < end || pieces_.empty())
        pieces_.push_back({gathered, end, false});

    before_.reserve(pieces_.size() + 1);
    int chars = 0;
    for (const ReadingPiece& p : pieces_) {
        before_.push_back(chars);
        chars += p.end - p.start;
    }
    before_.push_back(chars);
    byStart_.resize(pieces_.size());
    for (std::size_t k = 0; k < pieces_.size(); ++k)
        byStart_[k] = static_cast<int>(k);
    std::sort(byStart_.begin(), byStart_.end(),
              [this](int a, int b) { return pieces_[static_cast<std::size_t>(a)].start < pieces_[static_cast<std::size_t>(b)].start; });
}

int ReadingOrder::pieceOf(int pos) const
{
    if (byStart_.empty())
        return 0;
    const auto it = std::upper_bound(byStart_.begin(), byStart_.end(), pos, [this](int p, int k) {
        return p < pieces_[static_cast<std::size_t>(k)].start;
    });
    return it == byStart_.begin() ? byStart_.front() : *(it - 1);
}

} // namespace zelmora
