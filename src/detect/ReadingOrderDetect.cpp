#include "ReadingOrderDetect.h"

#include "Lexicon.h"
#include "Utf8Sequence.h"

#include <algorithm>
#include <vector>

namespace zelmora {
namespace {

bool IsMark(char32_t c)
{
    return (c >= 0x064B && c <= 0x0652) || c == 0x0670 || c == 0x0640 || (c >= 0xFE70 && c <= 0xFE7F && c != 0xFE75);
}

// The text of the sample as the page holds it: shaped forms kept.
std::vector<char32_t> CharsAsRead(std::span<const std::uint8_t> sample, SourcePage page)
{
    SourceDecoder decoder(page, TargetEncoding::Utf8, true);
    std::vector<std::uint8_t> utf8;
    const auto put = [&](std::span<const std::uint8_t> part) { utf8.insert(utf8.end(), part.begin(), part.end()); };
    if (IsLegacyPage(page)) {
        // The vendor pages hold letters: read them through Windows-1256.
        SourceDecoder legacy(page, TargetEncoding::Utf8);
        put(legacy.Convert(sample.data(), sample.size()));
        put(legacy.Finish());
    } else {
        put(decoder.Convert(sample.data(), sample.size()));
        put(decoder.Finish());
    }
    std::vector<char32_t> chars;
    chars.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Sequence read = ReadUtf8(utf8.data() + i, utf8.size() - i);
        chars.push_back(read.Char);
        i += read.Length;
    }
    return chars;
}

} // namespace

OrderDetection DetectTextOrder(std::span<const std::uint8_t> Sample, SourcePage Page)
{
    const std::vector<char32_t> chars = CharsAsRead(Sample, Page);
    std::uint32_t formLogical = 0, formVisual = 0;
    std::uint32_t endLogical = 0, endVisual = 0;
    std::vector<std::uint8_t> stored, reversed;   // the words in Windows-1256, as stored and turned round
    std::vector<char32_t> letters;
    std::uint32_t words = 0;
    const auto endWord = [&] {
        if (letters.size() >= 2) {
            ++words;
            const std::uint8_t first = FormJoining(letters.front());
            const std::uint8_t last = FormJoining(letters.back());
            // In reading order a word starts with a form that joins only
            // the next letter and ends with one that joins only the one before.
            formLogical += (first == JoinsNext) + (last == JoinsPrevious);
            formVisual += ((first & JoinsPrevious) != 0) + ((last & JoinsNext) != 0);
            std::uint8_t bytes[MaxFoldBytes];
            std::vector<std::uint8_t> word;
            for (const char32_t c : letters) {
                const std::size_t n = FoldToCp1256(c, bytes);
                word.insert(word.end(), bytes, bytes + n);
            }
            // Teh marbuta and alef maksura end a word.
            const auto isEnd = [](std::uint8_t b) { return b == 0xC9 || b == 0xEC; };
            if (!word.empty()) {
                endLogical += isEnd(word.back()) && !isEnd(word.front());
                endVisual += isEnd(word.front()) && !isEnd(word.back());
            }
            stored.insert(stored.end(), word.begin(), word.end());
            stored.push_back(' ');
            reversed.insert(reversed.end(), word.rbegin(), word.rend());
            reversed.push_back(' ');
        }
        letters.clear();
    };
    for (const char32_t c : chars) {
        if (IsArabicLetterOrMark(c)) {
            if (!IsMark(c))
                letters.push_back(c);
        } else {
            endWord();
        }
    }
    endWord();

    OrderDetection result;
    result.FormVotes = formLogical + formVisual;
    if (result.FormVotes >= 4) {
        const bool visual = formVisual > 4 * formLogical;
        result.Order = visual ? TextOrder::Visual : TextOrder::Logical;
        result.Confidence = static_cast<double>(visual ? formVisual : formLogical) / result.FormVotes;
        return result;
    }
    if (words == 0)
        return result;
    // Words known as stored against words known turned round, and the
    // letters that only end a word.
    const std::size_t knownStored = words - std::min<std::size_t>(words, UnknownWords(stored));
    const std::size_t knownReversed = words - std::min<std::size_t>(words, UnknownWords(reversed));
    const double forLogical = static_cast<double>(knownStored + endLogical);
    const double forVisual = static_cast<double>(knownReversed + endVisual);
    result.WordVotes = static_cast<std::uint32_t>(forLogical + forVisual);
    const bool visual = forVisual >= 3 && forVisual > 3 * forLogical;
    result.Order = visual ? TextOrder::Visual : TextOrder::Logical;
    if (result.WordVotes > 0)
        result.Confidence = (visual ? forVisual : forLogical) / result.WordVotes;
    return result;
}

} // namespace zelmora
