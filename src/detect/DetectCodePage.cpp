#include "DetectCodePage.h"

#include "Lexicon.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

namespace zelmora {
namespace {

#include "DetectModel.inc"

// Bits of evidence are worth less than the bigram model claims (neighbouring
// letters are not independent); the tempering makes the confidence honest.
constexpr double Tempering = 0.25;
// A text whose best reading averages fewer bits per byte than this is not
// much like anything the model knows (binary data, another script).
constexpr double PlainBitsPerByte = -6.0;
constexpr double NoiseBitsPerByte = -8.5;
// The model learnt Latin letters from the Latin words of Arabic messages, so
// English text reads a little less plausible to it than Arabic text does.
constexpr double AsciiAllowanceBits = 1.0;
// The cost of a shaped form whose joining side has no letter: an initial form
// before a space, a final form after one. Text of such a page keeps its forms
// in order (logical or visual), so a reading full of them is a misreading.
constexpr int MisjoinedBits = 8;
constexpr std::size_t Utf8ScoredBytes = 256 * 1024;
// What a word the lexicon does not know costs, and how much of the sample
// the lexicon reads (its evidence matters for short samples; a long one is
// decided by the bigrams alone).
constexpr double UnknownWordBits = 8;
constexpr std::size_t LexiconScoredBytes = 16 * 1024;
// Marks (harakat and tatweel): a stray mark is scored as a class of the letter
// pairs, as the model learnt it. A densely marked text is scored over its
// marks: a second table of letter pairs skips them, and the mark model scores
// each where it stands. How densely a text is marked is its own, from a few
// marks to every letter vocalised: each reading is scored at the density of
// this list that suits it best, and pays for the choice; then it takes the
// better of the two scores. The marks are read in the sample's first 64 KiB,
// byte by byte, page by page; a longer sample's letter pairs are counted whole
// and the marks' part scaled to it.
// The first density, a few marks, is the likeliest: it costs one bit, the
// others four.
constexpr std::array<double, 9> MarkDensities = {0.003, 0.01, 0.03, 0.1, 0.2, 0.35, 0.5, 0.75, 1.0};
constexpr std::array<double, 9> MarkDensityBits = {1, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr double LeadingMarkBits = 6;   // a mark that opens the sample, its letter cut off
constexpr std::size_t MarkScoredBytes = 64 * 1024;
// The tanween of the accusative (a fathatan on a word-final alef, written
// after it or before it) is the one mark unvocalised prose writes as a rule:
// in the handbook about one alef in thirty carries it. It is read over the
// letters, as the other marks are, at this price rather than the price of
// vocalisation: else a reading where it is a noon (IBM) was as likely.
constexpr double AccusativeTanweenBits = 2;
// An Arabic percent sign, comma or digit straight against a Latin letter or an
// ASCII percent sign ("%s" read with an Arabic percent sign) is a misreading.
constexpr int ArabicSignBits = 12;
// An Arabic comma between two Latin words ("one، two"): Arabic text writes
// it after a Latin word before Arabic ones, an English phrase its own comma.
constexpr int LatinListCommaBits = 4;

// Most Arabic text files are in Windows-1256: with little to tell the pages
// apart (a paragraph in English with a dash or a quote), it is the likelier
// answer, by eight to one against any other page.
constexpr double WindowsPriorBits = 3;
// ISO-8859-6 and Mac Arabic have ASMO406's and IBM's letters but write the
// Arabic comma and the Latin one apart, where ASMO406 reads both as the Latin
// comma and IBM both as the Arabic one. A sample whose only telling byte is a
// comma reads alike but for it, and the letter pairs cannot choose ("KVM،
// فقد" and "KVM, فقد" are both Arabic text): the page that keeps the two
// commas apart is taken, by four to one.
constexpr double BothCommasPriorBits = 2;

// A byte that reads as a character Windows-1256 has no place for (a box
// drawing, a letter of another script) or as none at all: Arabic text in
// any page is written in characters Windows-1256 holds, so a reading full of
// them is a misreading, however cheaply the model's catch-all class follows
// itself.
constexpr int UnplacedBits = 4;
// A tatweel stretches the joint between two letters of a word: it follows a
// letter that joins the next one. After a letter that joins nothing after it
// (alef and its hamza forms, dal, thal, reh, zain, waw, teh marbuta, hamza) or
// at the start of a word it is impossible text, as a byte the page does not
// define is: ASMO406 reads the standalone hamza of ISO-8859-6 and Mac Arabic
// text as a tatweel ("السماء" as "السماـ"). There it is no mark (MarkCorrection
// leaves it in the letter pairs, where it costs about what a byte the model
// does not know costs) and it pays this price on top.
constexpr int ImpossibleTatweelBits = 4;

int Score(std::uint8_t previous, std::uint8_t next)
{
    return ModelScores[static_cast<std::size_t>(previous) * ModelClassCount + next];
}

// A page that turns each byte into a fixed string, as the model sees it.
struct ByteProfile {
    std::array<std::uint8_t, 256> First{};    // class of the string's first byte
    std::array<std::uint8_t, 256> Last{};     // class of its last byte
    std::array<std::int32_t, 256> Inside{};   // score of the steps inside the string
    std::array<std::uint64_t, 256> Output{};  // the string itself with its length, to compare pages
    // Pages of shaped letters: how each byte's form joins, and whether it is
    // something a joining form may stand next to.
    bool Shaped = false;
    std::array<std::uint8_t, 256> Join{};
    std::array<bool, 256> Letter{};
    // The mark each byte reads as (from 1; 0 for none).
    std::array<std::uint8_t, 256> Mark{};
    // Arabic signs: 1 a percent sign or digit, 2 the comma; and what must not
    // stand against them.
    std::array<std::uint8_t, 256> ArabicSign{};
    std::array<bool, 256> LatinOrPercent{};
    // Bytes that give the same space, sign or digit: each byte's first such
    // byte (itself when it has no other). A page that writes a character two
    // ways says which by the byte it chose; a text that mixes them is less
    // likely than one that keeps to one.
    std::array<std::uint8_t, 256> Alias{};
    bool Aliases = false;
    // The same for letters: a page of shaped forms writes a letter with
    // another byte where it joins otherwise, but with one byte where it
    // stands alike. How each byte's letter joins (1 to the letter before
    // only, 2 both ways, the tatweel too; 0 not at all), and which bytes are
    // harakat, which joining passes over.
    std::array<std::uint8_t, 256> LetterAlias{};
    bool LetterAliases = false;
    std::array<std::uint8_t, 256> Joining{};
    std::array<bool, 256> Harakah{};
    // Where a tatweel cannot follow: a byte whose text ends in a letter that
    // joins nothing after it (NoJoinAfter), or that is no letter, mark or
    // tatweel (WordEdge: a tatweel after it starts a word when a letter comes
    // next, StartsLetter); and which bytes read as a tatweel.
    std::array<bool, 256> NoJoinAfter{};
    std::array<bool, 256> WordEdge{};
    std::array<bool, 256> StartsLetter{};
    std::array<bool, 256> Tatweel{};
    bool Tatweels = false;
};

enum : std::uint8_t { NoSign, PercentOrDigit, ArabicComma };

constexpr std::array<SourcePage, 12> BytePages = {
    SourcePage::Windows, SourcePage::Nafitha, SourcePage::Sakhr,  SourcePage::Ados,
    SourcePage::Ibm,     SourcePage::Aptec,   SourcePage::Asmo406, SourcePage::Aword,
    SourcePage::Ibm864,  SourcePage::Cp720,   SourcePage::Iso8859_6, SourcePage::MacArabic,
};

// How a Windows-1256 letter joins: 1 to the letter before it only (alef,
// dal, reh, waw and their kin), 2 both ways (the other letters, and the
// tatweel), 0 not at all (hamza, and everything that is no letter).
std::uint8_t Cp1256Joining(std::uint8_t c)
{
    switch (c) {
    case 0xC2: case 0xC3: case 0xC4: case 0xC5: case 0xC7: case 0xC9: case 0xCF:
    case 0xD0: case 0xD1: case 0xD2: case 0xE6: case 0x8E:
        return 1;
    case 0xC1:
        return 0;
    default:
        return c == 0xDC || LexiconWordPart[c] == 1 ? 2 : 0;
    }
}

ByteProfile MakeProfile(SourcePage page)
{
    ByteProfile profile;
    SourceDecoder decoder(page, TargetEncoding::Cp1256);
    std::uint64_t lost = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        const std::span<const std::uint8_t> text = decoder.Convert(&byte, 1);
        std::uint64_t packed = text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            packed |= static_cast<std::uint64_t>(text[i]) << (8 * (i + 1));
            if (i > 0)
                profile.Inside[b] += Score(ModelClassOf[text[i - 1]], ModelClassOf[text[i]]);
        }
        profile.Output[b] = packed;
        profile.First[b] = ModelClassOf[text.front()];
        profile.Last[b] = ModelClassOf[text.back()];
        // A byte the page defines no character for, or one Windows-1256 has
        // no place for, reads as nothing the model knows, not as "?".
        if (decoder.Unrepresentable() > lost || (!IsLegacyPage(page) && StandardPageChar(page, byte) == 0xFFFD)) {
            profile.First[b] = profile.Last[b] = ModelClassOf[0];
            profile.Inside[b] -= UnplacedBits * 16;
        }
        const bool defined = profile.First[b] != ModelClassOf[0] || text.front() == 0;
        lost = decoder.Unrepresentable();
        if (text.size() == 1 && defined && ModelMarkOf[text.front()] != 0)
            profile.Mark[b] = ModelMarkOf[text.front()];
        char32_t c = text.size() == 1 ? static_cast<char32_t>(text.front()) : 0;
        if (!IsLegacyPage(page)) {
            c = StandardPageChar(page, byte);
            profile.Join[b] = FormJoining(c);
            profile.Letter[b] = IsArabicLetterOrMark(c) || c == 0x0640;
            profile.Shaped = profile.Shaped || profile.Join[b] != 0;
        }
        const bool arabicDigit = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
        if (c == 0x066A || arabicDigit)
            profile.ArabicSign[b] = PercentOrDigit;
        else if (c == 0x060C || (IsLegacyPage(page) && c == 0xA1))
            profile.ArabicSign[b] = ArabicComma;
        profile.LatinOrPercent[b] = c == '%' || (c < 0x80 && std::isalpha(static_cast<int>(c)));
        profile.Alias[b] = profile.LetterAlias[b] = static_cast<std::uint8_t>(b);
        if (defined && text.size() == 1) {
            profile.Joining[b] = Cp1256Joining(text.front());
            profile.Harakah[b] = profile.Mark[b] != 0 && profile.Mark[b] != ModelTatweelMark;
        }
        if (defined) {
            profile.NoJoinAfter[b] = LexiconWordPart[text.back()] == 1 && Cp1256Joining(text.back()) != 2;
            profile.WordEdge[b] = LexiconWordPart[text.back()] == 0;
            profile.StartsLetter[b] = LexiconWordPart[text.front()] == 1;
            profile.Tatweel[b] = profile.Mark[b] == ModelTatweelMark;
            profile.Tatweels = profile.Tatweels || profile.Tatweel[b];
        }
        // A letter, or a space, sign or digit, that an earlier byte also gives.
        const std::uint8_t part = text.size() == 1 ? LexiconWordPart[text.front()] : 2;
        if (defined && (part == 1 || (part == 0 && text.front() >= 0x20))) {
            std::array<std::uint8_t, 256>& alias = part == 1 ? profile.LetterAlias : profile.Alias;
            bool& aliases = part == 1 ? profile.LetterAliases : profile.Aliases;
            for (std::size_t a = 0; a < b; ++a) {
                if (profile.Output[a] == profile.Output[b] && profile.First[a] == profile.First[b]) {
                    alias[b] = static_cast<std::uint8_t>(a);
                    aliases = true;
                    break;
                }
            }
        }
    }
    return profile;
}

const std::array<ByteProfile, BytePages.size()>& Profiles()
{
    static const std::array<ByteProfile, BytePages.size()> profiles = [] {
        std::array<ByteProfile, BytePages.size()> made;
        for (std::size_t i = 0; i < BytePages.size(); ++i)
            made[i] = MakeProfile(BytePages[i]);
        return made;
    }();
    return profiles;
}

// Well-formed UTF-8, but for a sequence cut off by the sample's end.
bool IsUtf8(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;   // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == n)
                return true;
            const std::uint8_t next = bytes[i + k];
            if (k == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// The classes of Arabic letters, the only ones that carry a mark.
const std::array<bool, ModelClassCount>& LetterClasses()
{
    static const std::array<bool, ModelClassCount> letters = [] {
        std::array<bool, ModelClassCount> made{};
        for (std::size_t b = 0; b < 256; ++b)
            made[ModelClassOf[b]] = made[ModelClassOf[b]] || LexiconWordPart[b] == 1;
        return made;
    }();
    return letters;
}

// What reading the marks over the letters changes in a page's score, in bits:
// the letter pairs over the marks instead of through them, and the marks' own
// score at the densities that suit them; zero when that scores no better
// (a reading with a stray mark). A stretched text with a
// stray harakah (a damma in an unvocalised text) is read over its tatweels
// only: its harakat then keep the score of the letter pairs. The accusative's
// tanween is no stray harakah (AccusativeTanweenBits).
// A reading without marks takes the better of the two tables too: the table
// over the marks was learnt from the text without the stray marks the first
// one was given, and it fits unmarked text a little better (about 0.03 bits a
// byte). When only a reading with a mark had that choice, one tatweel in a
// kilobyte was worth some thirty bits: ASMO406, which reads ISO-8859-6's
// hamza as a tatweel, took whole files of classical text at 1.00.
double MarkCorrection(const ByteProfile& profile, std::span<const std::uint8_t> head)
{
    // In sixteenths of a bit: the letter pairs through every byte, over the
    // marks, and through the harakat but over the tatweels.
    std::int64_t through = 0, over = 0, overTatweels = 0;
    std::array<std::uint32_t, ModelClassCount> noMark{}, tatweels{};
    std::array<std::uint32_t, ModelClassCount * ModelVowelCount> vowels{};
    std::size_t vowelCount = 0, tatweelCount = 0, leading = 0, accusatives = 0;
    constexpr std::uint8_t Fathatan = 1;
    const std::uint8_t alef = ModelClassOf[0xC7];
    // Whether the byte at j ends a word (or the sample).
    const auto endsWord = [&](std::size_t j) {
        return j >= head.size() || (!LetterClasses()[profile.First[head[j]]] && profile.Mark[head[j]] == 0);
    };
    std::uint8_t previous = 0, letter = 0, context = 0, beforeTatweel = 0;
    bool started = false, afterTatweel = false, carried = false, unjoinable = false;
    const auto& letterClasses = LetterClasses();
    for (std::size_t i = 0; i < head.size(); ++i) {
        const std::uint8_t b = head[i];
        const std::int32_t step = (i == 0 ? ModelFirstScores[profile.First[b]] : Score(previous, profile.First[b])) + profile.Inside[b];
        through += step;
        // A mark stands on a letter (or on the marks a letter already
        // carries); after a space, a sign or a byte the model does not know
        // it is a stray one, scored as a class of the letter pairs: else a
        // misreading full of unknown bytes would pass off the marks it makes
        // as vocalisation.
        // So is a tatweel after a letter that joins nothing after it.
        std::uint8_t mark = started && !carried ? 0 : profile.Mark[b];
        if (mark == ModelTatweelMark && unjoinable)
            mark = 0;
        if (mark == ModelTatweelMark && started) {
            // Over the tatweels only: the pair across the tatweel.
            beforeTatweel = afterTatweel ? beforeTatweel : previous;
        } else if (afterTatweel && started) {
            overTatweels += Score(beforeTatweel, profile.First[b]) + profile.Inside[b];
        } else {
            overTatweels += step;
        }
        previous = profile.Last[b];
        if (mark != 0) {
            if (!started) {
                ++leading;
            } else if (mark == ModelTatweelMark) {
                ++tatweels[context];
                ++tatweelCount;
            } else if (mark == Fathatan && ((letter == alef && endsWord(i + 1))
                           || (i + 1 < head.size() && profile.First[head[i + 1]] == alef && endsWord(i + 2)))) {
                ++accusatives;
            } else {
                ++vowels[static_cast<std::size_t>(context) * ModelVowelCount + mark - 1];
                ++vowelCount;
            }
            afterTatweel = mark == ModelTatweelMark;
            context = profile.First[b];
            continue;
        }
        if (started) {
            over += ModelOverMarkScores[static_cast<std::size_t>(letter) * ModelClassCount + profile.First[b]];
            ++noMark[context];
        } else {
            over += ModelFirstScores[profile.First[b]];
            started = true;
        }
        // A tatweel stretches a joint: what follows it is a letter.
        if (afterTatweel) {
            over += ModelAfterTatweelScores[profile.First[b]];
            overTatweels += ModelAfterTatweelScores[profile.First[b]];
        }
        afterTatweel = false;
        over += profile.Inside[b];
        letter = context = profile.Last[b];
        carried = letterClasses[letter];
        unjoinable = profile.NoJoinAfter[b];
    }
    if (vowelCount == 0 && tatweelCount == 0 && leading == 0 && accusatives == 0)
        return std::max(0.0, static_cast<double>(over - through) / 16.0);

    // Which harakah or that a tatweel, where each stands; then how densely.
    double vowelBits = 0, tatweelBits = 0;
    for (std::size_t k = 0; k < vowels.size(); ++k) {
        if (vowels[k] != 0)
            vowelBits += vowels[k] * (std::log2(ModelVowelShare[k / ModelVowelCount]) + ModelVowelScores[k] / 16.0);
    }
    for (std::size_t c = 0; c < tatweels.size(); ++c) {
        if (tatweels[c] != 0)
            tatweelBits += tatweels[c] * std::log2(ModelTatweelShare[c]);
    }
    // The best density of each kind of mark (none when withVowels is false:
    // the harakat are then scored as letters).
    const auto densities = [&](bool withVowels) {
        const std::size_t marked = withVowels ? vowelCount : 0;
        double best = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < MarkDensities.size(); ++i) {
            if (marked == 0 && i != 0)
                continue;
            const double v = marked == 0 ? 0 : MarkDensities[i];
            for (std::size_t j = 0; j < MarkDensities.size(); ++j) {
                if (tatweelCount == 0 && j != 0)
                    continue;
                const double t = tatweelCount == 0 ? 0 : MarkDensities[j];
                double bits = (marked == 0 ? 0 : static_cast<double>(marked) * std::log2(v) - MarkDensityBits[i])
                    + (tatweelCount == 0 ? 0 : static_cast<double>(tatweelCount) * std::log2(t) - MarkDensityBits[j]);
                for (std::size_t c = 0; c < noMark.size(); ++c) {
                    if (noMark[c] != 0)
                        bits += noMark[c] * std::log2(std::max(1e-6, 1 - v * ModelVowelShare[c] - t * ModelTatweelShare[c]));
                }
                best = std::max(best, bits);
            }
        }
        return best;
    };
    const double leadingBits = LeadingMarkBits * static_cast<double>(leading);
    double correction = static_cast<double>(over - through) / 16.0 + densities(true) + vowelBits + tatweelBits - leadingBits
        - AccusativeTanweenBits * static_cast<double>(accusatives);
    if (tatweelCount != 0 && vowelCount != 0)
        correction = std::max(correction, static_cast<double>(overTatweels - through) / 16.0 + densities(false) + tatweelBits);
    return std::max(0.0, correction);
}

// What a text pays for writing a character with more than one of the
// page's bytes for it (alias: each byte's first byte of the same character):
// the bits that say which byte stands where, at the shares the text itself
// uses, and the shares themselves (half a bit for each doubling of the count
// for each byte past the first, the price of a fitted parameter); nothing
// when it keeps to one byte.
double MixedBytesBits(const std::array<std::uint8_t, 256>& alias, const std::array<std::uint64_t, 256>& byteCount)
{
    std::array<std::uint64_t, 256> total{};
    std::array<std::uint32_t, 256> used{};
    for (std::size_t b = 0; b < 256; ++b) {
        total[alias[b]] += byteCount[b];
        used[alias[b]] += byteCount[b] != 0;
    }
    double bits = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        const std::uint64_t n = byteCount[b], all = total[alias[b]];
        if (n != 0 && n != all)
            bits += static_cast<double>(n) * std::log2(static_cast<double>(all) / static_cast<double>(n));
        if (alias[b] == b && used[b] > 1)
            bits += 0.5 * (used[b] - 1) * std::log2(static_cast<double>(all));
    }
    return bits;
}

// The same for the letters of a page with several bytes for one letter, by
// how each stands: whether the letter before joins it and whether it joins
// the letter after (harakat between are passed over).
double MixedFormsBits(const ByteProfile& profile, std::span<const std::uint8_t> head)
{
    std::array<std::array<std::uint64_t, 256>, 4> counts{};
    const std::size_t n = head.size();
    std::uint8_t before = 0;   // how the last letter read joins (0 after anything else)
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t b = head[i];
        if (profile.Harakah[b])
            continue;
        const std::uint8_t joining = profile.Joining[b];
        if (joining != 0) {
            std::size_t j = i + 1;
            while (j < n && profile.Harakah[head[j]])
                ++j;
            const bool joinsAfter = joining == 2 && j < n && profile.Joining[head[j]] != 0;
            ++counts[(before == 2 ? 2 : 0) + (joinsAfter ? 1 : 0)][b];
        }
        before = joining;
    }
    double bits = 0;
    for (const auto& position : counts)
        bits += MixedBytesBits(profile.LetterAlias, position);
    return bits;
}

// A pair of neighbouring bytes and how often the sample has it.
struct Pair {
    std::uint8_t A, B;
    std::uint32_t Count;
};

// How many tatweels of a page's reading stand where none can: after a letter
// that joins nothing after it (counted in the whole sample), or opening a word
// (after a space, a sign or a digit, with a letter next; a tatweel between
// spaces is a dash): counted in the part read word by word, scaled to the
// sample.
// tatweelPairs: the sample's pairs whose second byte some page reads as a
// tatweel; spots: the positions in wordHead, neither its first nor its last,
// of such bytes.
double ImpossibleTatweels(const ByteProfile& profile, std::span<const Pair> tatweelPairs, std::size_t sampleSize,
                          std::span<const std::uint8_t> wordHead, std::span<const std::uint32_t> spots)
{
    std::int64_t count = 0, opening = 0;
    bool afterEdge = false;
    for (const Pair& pair : tatweelPairs) {
        if (profile.Tatweel[pair.B]) {
            count += profile.NoJoinAfter[pair.A] ? pair.Count : 0;
            afterEdge = afterEdge || profile.WordEdge[pair.A];
        }
    }
    if (afterEdge) {
        for (const std::uint32_t i : spots)
            opening += profile.Tatweel[wordHead[i]] && profile.WordEdge[wordHead[i - 1]] && profile.StartsLetter[wordHead[i + 1]];
    }
    return static_cast<double>(count)
        + static_cast<double>(opening) * static_cast<double>(sampleSize) / static_cast<double>(wordHead.size());
}

struct Candidate {
    SourcePage Page;
    double Bits = 0;         // log2 likelihood of its reading
    std::size_t Group = 0;   // candidates of one group give the same text
    bool Shaped = false;     // a page of shaped forms
};

} // namespace

Detection DetectCodePage(std::span<const std::uint8_t> Sample)
{
    Detection detection;
    if (Sample.size() > DetectSampleSize)
        Sample = Sample.first(DetectSampleSize);
    if (Sample.size() >= 2 && ((Sample[0] == 0xFF && Sample[1] == 0xFE) || (Sample[0] == 0xFE && Sample[1] == 0xFF))) {
        detection.Best = SourcePage::Utf16;
        detection.Confidence = 1;
        detection.Ranking.push_back({SourcePage::Utf16, 1});
        return detection;
    }
    if (Sample.empty()) {
        detection.Confidence = 1;
        detection.Ranking.push_back({SourcePage::Windows, 1});
        return detection;
    }

    // Every pair of neighbouring bytes, counted once for all single-byte pages.
    std::vector<std::uint32_t> pairCount(256 * 256, 0);
    std::array<std::uint64_t, 256> byteCount{};
    for (std::size_t i = 1; i < Sample.size(); ++i)
        ++pairCount[static_cast<std::size_t>(Sample[i - 1]) << 8 | Sample[i]];
    for (const std::uint8_t b : Sample)
        ++byteCount[b];
    std::vector<Pair> pairs;
    for (std::size_t p = 0; p < pairCount.size(); ++p) {
        if (pairCount[p] != 0)
            pairs.push_back({static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p), pairCount[p]});
    }
    // Bytes that stand between two Latin words as a comma does ("one, two"):
    // a page that reads the comma there as the Arabic one pays for it.
    std::array<std::uint32_t, 256> betweenLatinWords{};
    const auto latin = [](std::uint8_t b) { return b < 0x80 && std::isalpha(b) != 0; };
    for (std::size_t i = 1; i + 2 < Sample.size(); ++i) {
        if (Sample[i + 1] == ' ' && latin(Sample[i - 1]) && latin(Sample[i + 2]))
            ++betweenLatinWords[Sample[i]];
    }
    const bool ascii = std::all_of(byteCount.begin() + 0x80, byteCount.end(), [](std::uint64_t n) { return n == 0; });
    // The part of the sample read word by word: for the words, and for how a
    // page's letters stand in them.
    const std::span<const std::uint8_t> wordHead = Sample.first(std::min(Sample.size(), LexiconScoredBytes));

    std::vector<Candidate> candidates;
    std::vector<std::size_t> groupOwner;   // by group: index of its first candidate
    const auto& profiles = Profiles();
    std::array<bool, 256> anyTatweel{};
    for (const ByteProfile& profile : profiles) {
        for (std::size_t b = 0; b < 256; ++b)
            anyTatweel[b] = anyTatweel[b] || profile.Tatweel[b];
    }
    std::vector<Pair> tatweelPairs;
    for (const Pair& pair : pairs) {
        if (anyTatweel[pair.B])
            tatweelPairs.push_back(pair);
    }
    std::vector<std::uint32_t> tatweelSpots;
    for (std::size_t i = 1; i + 1 < wordHead.size(); ++i) {
        if (anyTatweel[wordHead[i]])
            tatweelSpots.push_back(static_cast<std::uint32_t>(i));
    }
    for (std::size_t k = 0; k < BytePages.size(); ++k) {
        const ByteProfile& profile = profiles[k];
        // The sample may begin inside a word: its first byte has no known
        // neighbour, so it scores as often as its class occurs.
        std::int64_t score = ModelFirstScores[profile.First[Sample[0]]];
        for (std::size_t b = 0; b < 256; ++b)
            score += static_cast<std::int64_t>(byteCount[b]) * profile.Inside[b];
        for (const Pair& pair : pairs)
            score += static_cast<std::int64_t>(pair.Count) * Score(profile.Last[pair.A], profile.First[pair.B]);
        std::int64_t signs = 0;
        for (const Pair& pair : pairs) {
            const std::uint8_t a = profile.ArabicSign[pair.A], b = profile.ArabicSign[pair.B];
            signs += pair.Count * ((a != NoSign && profile.LatinOrPercent[pair.B])
                                   || (b == PercentOrDigit && profile.LatinOrPercent[pair.A]));
        }
        score -= signs * ArabicSignBits * 16;
        std::int64_t listed = 0;
        for (std::size_t b = 0; b < 256; ++b)
            listed += profile.ArabicSign[b] == ArabicComma ? betweenLatinWords[b] : 0;
        score -= listed * LatinListCommaBits * 16;
        if (profile.Shaped) {
            std::int64_t logical = 0, visual = 0;
            for (const Pair& pair : pairs) {
                const std::uint8_t a = profile.Join[pair.A], b = profile.Join[pair.B];
                const bool letterA = profile.Letter[pair.A], letterB = profile.Letter[pair.B];
                logical += pair.Count * (((a & JoinsNext) && !letterB) || ((b & JoinsPrevious) && !letterA));
                visual += pair.Count * (((a & JoinsPrevious) && !letterB) || ((b & JoinsNext) && !letterA));
            }
            score -= std::min(logical, visual) * MisjoinedBits * 16;
        }

        double bits = score / 16.0;
        if (profile.Tatweels)
            bits -= ImpossibleTatweels(profile, tatweelPairs, Sample.size(), wordHead, tatweelSpots) * ImpossibleTatweelBits;
        if (profile.Aliases)
            bits -= MixedBytesBits(profile.Alias, byteCount);
        if (profile.LetterAliases)
            bits -= MixedFormsBits(profile, wordHead) * static_cast<double>(Sample.size()) / static_cast<double>(wordHead.size());
        const std::span<const std::uint8_t> markHead = Sample.first(std::min(Sample.size(), MarkScoredBytes));
        bits += MarkCorrection(profile, markHead) * static_cast<double>(Sample.size()) / static_cast<double>(markHead.size());
        if (BytePages[k] == SourcePage::Windows)
            bits += WindowsPriorBits;
        if (BytePages[k] == SourcePage::Iso8859_6 || BytePages[k] == SourcePage::MacArabic)
            bits += BothCommasPriorBits;
        Candidate candidate{BytePages[k], bits, groupOwner.size(), profile.Shaped};
        for (std::size_t g = 0; g < groupOwner.size(); ++g) {
            const ByteProfile& other = profiles[groupOwner[g]];
            bool same = true;
            for (std::size_t b = 0; b < 256 && same; ++b)
                same = byteCount[b] == 0 || other.Output[b] == profile.Output[b];
            if (same) {
                candidate.Group = g;
                break;
            }
        }
        if (candidate.Group == groupOwner.size())
            groupOwner.push_back(k);
        candidates.push_back(candidate);
    }

    if (IsUtf8(Sample)) {
        Candidate utf8{SourcePage::Utf8, 0, groupOwner.size()};
        if (ascii) {
            utf8 = candidates.front();   // the same text as WINDOWS
            utf8.Page = SourcePage::Utf8;
        } else {
            // Decoding costs more than the table lookups of the other pages:
            // its first quarter MiB is scored and scaled to the whole sample.
            const std::size_t scored = std::min(Sample.size(), Utf8ScoredBytes);
            SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
            const std::span<const std::uint8_t> text = decoder.Convert(Sample.data(), scored);
            // Empty when the sample is one unfinished sequence.
            std::int64_t score = 0;
            if (!text.empty()) {
                std::uint8_t previous = ModelClassOf[text.front()];
                score = ModelFirstScores[previous];
                for (const std::uint8_t b : text.subspan(1)) {
                    const std::uint8_t next = ModelClassOf[b];
                    score += Score(previous, next);
                    previous = next;
                }
            }
            // Windows-1256 text reads as itself through the WINDOWS profile.
            double bits = score / 16.0;
            if (!text.empty()) {
                const std::span<const std::uint8_t> head = text.first(std::min(text.size(), MarkScoredBytes));
                bits += MarkCorrection(profiles.front(), head) * static_cast<double>(text.size())
                    / static_cast<double>(head.size());
            }
            // Per byte of the sample, as the single-byte pages are scored.
            utf8.Bits = bits * static_cast<double>(Sample.size()) / static_cast<double>(scored);
            groupOwner.push_back(candidates.size());
        }
        candidates.push_back(utf8);
    }

    // Words: each distinct reading pays for the words the lexicon does not know.
    if (!ascii) {
        std::vector<double> groupWordBits(groupOwner.size(), 0);
        for (std::size_t g = 0; g < groupOwner.size(); ++g) {
            SourceDecoder decoder(candidates[groupOwner[g]].Page, TargetEncoding::Cp1256);
            groupWordBits[g]
                = -UnknownWordBits * static_cast<double>(UnknownWords(decoder.Convert(wordHead.data(), wordHead.size())));
        }
        for (Candidate& candidate : candidates)
            candidate.Bits += groupWordBits[candidate.Group];
    }

    // Each group's share: the likelihoods tempered and normalised. A group
    // scores as its best reading: its pages give the same text, but a page of
    // shaped forms pays for misjoined forms that another page of the group
    // reads as plain letters.
    std::vector<double> groupBits(groupOwner.size(), -std::numeric_limits<double>::infinity());
    for (const Candidate& candidate : candidates)
        groupBits[candidate.Group] = std::max(groupBits[candidate.Group], candidate.Bits);
    // ASCII-only text is plain text: no page puts an Arabic letter below 0x80,
    // so a page that reads it differently only swaps its commas or a Y, and a
    // few commas are no evidence of an Arabic page.
    if (ascii) {
        for (std::size_t g = 0; g < groupBits.size(); ++g) {
            if (g != candidates.front().Group)
                groupBits[g] = -std::numeric_limits<double>::infinity();
        }
    }
    const double bestBits = *std::max_element(groupBits.begin(), groupBits.end());
    std::vector<double> share(groupBits.size());
    double total = 0;
    for (std::size_t g = 0; g < share.size(); ++g)
        total += share[g] = std::exp2((groupBits[g] - bestBits) * Tempering);
    const double perByte = bestBits / static_cast<double>(Sample.size()) + (ascii ? AsciiAllowanceBits : 0);
    const double plausible
        = std::clamp((perByte - NoiseBitsPerByte) / (PlainBitsPerByte - NoiseBitsPerByte), 0.0, 1.0);

    // Pages that give the same Windows-1256 text may still differ in Unicode
    // (IBM864 keeps shaped forms and its own percent sign, which UTF-8 output
    // shows): within a group the page whose own reading scored best comes
    // first; on a tie a page of plain letters before one of shaped forms
    // (bytes that read as letters both ways, with nothing amiss in their
    // forms, are no sign of a shaping page), then the list order.
    std::vector<std::size_t> order(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Candidate& x = candidates[a];
        const Candidate& y = candidates[b];
        if (x.Group != y.Group)
            return share[x.Group] > share[y.Group];
        if (x.Bits != y.Bits)
            return x.Bits > y.Bits;
        return !x.Shaped && y.Shaped;
    });
    for (const std::size_t i : order)
        detection.Ranking.push_back({candidates[i].Page, share[candidates[i].Group] / total * plausible});
    detection.Best = detection.Ranking.front().Page;
    detection.Confidence = detection.Ranking.front().Confidence;
    return detection;
}

} // namespace zelmora
