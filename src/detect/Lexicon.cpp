#include "Lexicon.h"

#include <algorithm>
#include <array>

namespace zelmora {
namespace {

#include "DetectModel.inc"

// Windows-1256 letters and marks that the word rules look at.
constexpr std::uint8_t Alef = 0xC7, Beh = 0xC8, Tatweel = 0xDC, Feh = 0xDD, Kaf = 0xDF, Lam = 0xE1, Heh = 0xE5,
                       Waw = 0xE6, Yeh = 0xED;
constexpr std::uint8_t Fathatan = 0xF0, Dammatan = 0xF1, Kasratan = 0xF2;

bool InLexicon(std::span<const std::uint8_t> key)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const std::uint8_t b : key)
        h = (h ^ b) * 0x100000001B3ULL;
    const std::uint64_t step = (h >> 32) | 1;
    constexpr std::uint64_t mask = (std::uint64_t{1} << LexiconBits) - 1;
    for (int i = 0; i < LexiconHashes; ++i) {
        const std::uint64_t bit = (h + static_cast<std::uint64_t>(i) * step) & mask;
        if ((LexiconFilter[bit / 64] >> (bit % 64) & 1) == 0)
            return false;
    }
    return true;
}

// Or after the article, when the word does not end in heh: the article and
// a pronoun ending never come together, and a heh for a teh marbuta ("al-X-h"
// for "al-X-a") is how a misread page writes a noun.
bool InLexiconWithArticle(std::span<const std::uint8_t> word)
{
    if (InLexicon(word))
        return true;
    return word.size() >= 5 && word[0] == Alef && word[1] == Lam && word.back() != Heh
        && InLexicon(word.subspan(2));
}

// A word is known as it stands, or after a leading conjunction (waw, feh)
// and then a preposition (beh, lam, kaf) that are written joined to it.
bool KnownStem(std::span<const std::uint8_t> word);

// Or as the accusative of a known word: its alef (which carries the tanween
// in vocalised text) added at the end ("awwalan", "hatman").
// Or as the adverb of a known noun: "-iyyan" added ("amaliyyan" from "amal").
bool KnownWord(std::span<const std::uint8_t> word)
{
    if (KnownStem(word))
        return true;
    if (word.size() < 4 || word.back() != Alef)
        return false;
    if (KnownStem(word.first(word.size() - 1)))
        return true;
    return word.size() >= 5 && word[word.size() - 2] == Yeh && KnownStem(word.first(word.size() - 2));
}

bool KnownStem(std::span<const std::uint8_t> word)
{
    if (InLexiconWithArticle(word))
        return true;
    if (word.size() >= 4 && (word[0] == Waw || word[0] == Feh)) {
        word = word.subspan(1);
        if (InLexiconWithArticle(word))
            return true;
    }
    if (word.size() >= 5 && word[0] == Lam && word[1] == Lam) {
        // lam + the article, whose alef is not written: "lil-".
        std::array<std::uint8_t, 64> withArticle;
        if (word.size() <= withArticle.size()) {
            withArticle[0] = Alef;
            std::copy(word.begin() + 1, word.end(), withArticle.begin() + 1);
            if (InLexiconWithArticle(std::span(withArticle.data(), word.size())))
                return true;
        }
    }
    return word.size() >= 4 && (word[0] == Beh || word[0] == Lam || word[0] == Kaf)
        && InLexiconWithArticle(word.subspan(1));
}

// Whether a word's letters open with the article, after a conjunction
// (waw, feh) or a preposition (beh, kaf) or both, or as "lil-".
bool HasArticle(std::span<const std::uint8_t> word)
{
    if (word.size() >= 4 && (word[0] == Waw || word[0] == Feh))
        word = word.subspan(1);
    if (word.size() >= 4 && (word[0] == Beh || word[0] == Kaf))
        word = word.subspan(1);
    return word.size() >= 3 && (word[0] == Alef || word[0] == Lam) && word[1] == Lam;
}

bool IsTanween(std::uint8_t b)
{
    return b == Fathatan || b == Dammatan || b == Kasratan;
}

} // namespace

std::size_t UnknownWords(std::span<const std::uint8_t> text)
{
    std::size_t unknown = 0;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (LexiconWordPart[text[i]] == 0) {
            ++i;
            continue;
        }
        std::array<std::uint8_t, 64> letters;
        std::size_t length = 0;
        bool tooLong = false;
        bool tanween = false;        // the word carries one
        bool afterTatweel = false;   // the last byte read is a tatweel
        bool endsOnTatweel = false;  // a tanween after a tatweel, and no letter since
        for (; i < n && LexiconWordPart[text[i]] != 0; ++i) {
            if (LexiconWordPart[text[i]] != 1) {
                if (IsTanween(text[i])) {
                    tanween = true;
                    endsOnTatweel = endsOnTatweel || afterTatweel;
                }
                afterTatweel = text[i] == Tatweel;
                continue;
            }
            afterTatweel = endsOnTatweel = false;
            if (length < letters.size())
                letters[length++] = text[i];
            else
                tooLong = true;
        }
        // Of the letters, only waw stands as a word by itself: a reading that
        // breaks words into single letters does not escape the lexicon.
        if (length == 0)
            continue;
        // A tanween stands on a word's last letter, never with the article
        // nor on a tatweel that ends the word: such a word is a misreading
        // (a page's yeh or alef maksura read as a tanween).
        const std::span<const std::uint8_t> word(letters.data(), length);
        if (length == 1 ? letters[0] != Waw
                        : tooLong || endsOnTatweel || (tanween && HasArticle(word)) || !KnownWord(word))
            ++unknown;
    }
    return unknown;
}

} // namespace zelmora
