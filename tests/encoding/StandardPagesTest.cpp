// The standard pages against glibc's iconv, byte by byte, and the block
// decoder's handling of sequences, marks and characters Windows-1256 lacks.
#include "StandardPages.h"
#include "Utf8Sequence.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

using namespace zelmora;

namespace {

// Converts with glibc; nothing when iconv refuses the input.
std::optional<std::string> Iconv(const char* from, const char* to, const std::string& in)
{
    // Any refusal, whether an unknown encoding name or input that cannot convert, gives nullopt.
    // The callers treat that as an undefined byte or a character the target lacks.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string input = in;
    // Output room is eight bytes per input byte plus 16, which holds one UTF-32 unit per byte. The
    // input is copied because iconv takes a non-const pointer to it.
    std::string out(in.size() * 8 + 16, '\0');
    char* src = input.data();
    std::size_t srcLeft = input.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

// Reads the first four bytes as a little-endian code point, so the caller must pass at least four
// bytes.
char32_t AsUtf32(const std::string& utf32le)
{
    char32_t c = 0;
    for (std::size_t i = 0; i < 4; ++i)
        c |= static_cast<char32_t>(static_cast<unsigned char>(utf32le[i])) << (8 * i);
    return c;
}

// Feeds the input in blocks of the given size, or whole when block is 0, and appends each Convert
// result and then Finish. A sequence held back at the end of one block can therefore come out in a
// later call or in Finish.
std::string Decode(SourcePage from, TargetEncoding to, const std::string& in, std::size_t block = 0)
{
    SourceDecoder decoder(from, to);
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.data());
    const std::size_t step = block == 0 ? in.size() : block;
    for (std::size_t i = 0; i < in.size(); i += step) {
        const auto part = decoder.Convert(bytes + i, std::min(step, in.size() - i));
        out.append(part.begin(), part.end());
    }
    const auto tail = decoder.Finish();
    out.append(tail.begin(), tail.end());
    return out;
}

TEST(StandardPages, SingleBytePagesDecodeLikeIconv)
{
    for (const auto& [page, name] : {std::pair{SourcePage::Ibm864, "IBM864"}, std::pair{SourcePage::Iso8859_6, "ISO-8859-6"}}) {
        for (int b = 0; b < 256; ++b) {
            const std::optional<std::string> expected = Iconv(name, "UTF-32LE", std::string(1, static_cast<char>(b)));
            const char32_t ours = StandardPageChar(page, static_cast<std::uint8_t>(b));
            // A byte iconv refuses must come out as U+FFFD.
            if (expected)
                EXPECT_EQ(ours, AsUtf32(*expected)) << name << " byte " << b;
            else
                EXPECT_EQ(ours, char32_t{0xFFFD}) << name << " byte " << b << " is undefined";
        }
    }
}

TEST(StandardPages, FoldKeepsEveryCharacterWindows1256Has)
{
    // Covers every character of the basic plane except surrogates. Characters iconv cannot put
    // into CP1256 are skipped; each of the rest must fold to exactly the one byte iconv gives.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string utf32(4, '\0');
        for (std::size_t i = 0; i < 4; ++i)
            utf32[i] = static_cast<char>(c >> (8 * i));
        const std::optional<std::string> expected = Iconv("UTF-32LE", "CP1256", utf32);
        if (!expected)
            continue;
        std::uint8_t out[MaxFoldBytes] = {};
        ASSERT_EQ(FoldToCp1256(c, out), 1u) << "U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(out[0], static_cast<std::uint8_t>((*expected)[0])) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST(StandardPages, FoldKeepsCompatibilityCharactersAsTheirPlainForm)
{
    struct Case {
        char32_t Char;
        std::string Cp1256;   // empty: Windows-1256 cannot hold it
    } const cases[] = {
        {0xFE8D, "\xC7"},       // alef, isolated form
        {0xFEDF, "\xE1"},       // lam, initial form
        {0xFEFB, "\xE1\xC7"},   // lam-alef ligature
        {0xFEF5, "\xE1\xC2"},   // lam-alef with madda
        {0x0663, "3"},          // Arabic-Indic digit three
        {0x066A, "%"},          // Arabic percent sign
        {0x066B, "."},          // Arabic decimal separator: 1٫5 is 1.5
        {0x066C, ","},          // Arabic thousands separator
        {0x2009, " "},          // thin space
        {0x202F, " "},          // narrow no-break space
        {0xFF10, "0"},          // fullwidth digit zero
        {0xFDF2, "\xC7\xE1\xE1\xE5"},                        // the ligature Allah
        {0xFDFB, "\xCC\xE1 \xCC\xE1\xC7\xE1\xE5"},          // Jalla jalaluhu, every letter
        {0xFDFA, "\xD5\xE1\xEC \xC7\xE1\xE1\xE5 \xDA\xE1\xED\xE5 \xE6\xD3\xE1\xE3"},   // the longest fold
        {0x1EE01, "\xC8"},     // Arabic mathematical beh
        {0x4E2D, ""},           // a Chinese character
        {0x1F600, ""},          // beyond the basic plane
    };
    for (const Case& c : cases) {
        std::uint8_t out[MaxFoldBytes] = {};
        // n bytes of the output are compared, so an empty expected string means FoldToCp1256
        // returned 0.
        const std::size_t n = FoldToCp1256(c.Char, out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.Cp1256) << std::hex << static_cast<unsigned>(c.Char);
    }
}

// The UTF-8 output is the text of the Windows-1256 output, for every byte of
// every single-byte page and every character: no presentation form is left.
TEST(StandardPages, Utf8OutputIsTheTextOfTheWindows1256Output)
{
    // For each single-byte page and each byte, converting the UTF-8 output on to Windows-1256 must
    // equal decoding straight to Windows-1256. Results of "?" are skipped, because the UTF-8
    // output keeps characters Windows-1256 lacks.
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(SourcePageCount); ++p) {
        const auto page = static_cast<SourcePage>(p);
        if (page == SourcePage::Utf8 || page == SourcePage::Utf16)
            continue;
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string cp1256 = Decode(page, TargetEncoding::Cp1256, byte);
            const std::string utf8 = Decode(page, TargetEncoding::Utf8, byte);
            if (cp1256 != "?")
                EXPECT_EQ(Decode(SourcePage::Utf8, TargetEncoding::Cp1256, utf8), cp1256) << NameOf(page) << " byte " << b;
        }
    }
    // For every code point from 0x80 up, the UTF-8 fold must fit in MaxFoldUtf8Bytes. For a
    // presentation form (FB50 to FDFF, FE70 to FEFC) that also folds to Windows-1256, no character
    // of its UTF-8 output may itself be a presentation form.
    for (char32_t c = 0x80; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::uint8_t out[MaxFoldUtf8Bytes + 4] = {};
        const std::size_t n = FoldToUtf8(c, out);
        ASSERT_LE(n, MaxFoldUtf8Bytes) << std::hex << static_cast<unsigned>(c);
        const bool form = (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
        std::uint8_t cp1256[MaxFoldBytes] = {};
        if (!form || FoldToCp1256(c, cp1256) == 0)
            continue;
        // The output is walked with ReadUtf8, advancing by the length of each sequence.
        for (std::size_t i = 0; i < n;) {
            const Utf8Sequence read = ReadUtf8(out + i, n - i);
            EXPECT_FALSE((read.Char >= 0xFB50 && read.Char <= 0xFDFF) || (read.Char >= 0xFE70 && read.Char <= 0xFEFC))
                << std::hex << static_cast<unsigned>(c);
            i += read.Length;
        }
    }
}

TEST(StandardPages, NamesAndIndices)
{
    // Names match in any case, and indices go up to 13; 14 and unknown names give nullopt. Index 4
    // gives Ibm, one of the converting pages.
    EXPECT_EQ(SourcePageFromName("ibm864"), SourcePage::Ibm864);
    EXPECT_EQ(SourcePageFromName("Iso-8859-6"), SourcePage::Iso8859_6);
    EXPECT_EQ(SourcePageFromName("utf8"), SourcePage::Utf8);
    EXPECT_EQ(SourcePageFromName("4"), SourcePage::Ibm);
    EXPECT_EQ(SourcePageFromName("13"), SourcePage::Utf16);
    EXPECT_EQ(SourcePageFromName("14"), std::nullopt);
    EXPECT_EQ(SourcePageFromName("cp437"), std::nullopt);
}

TEST(SourceDecoder, ConvertsEachPageToWindows1256AndUtf8)
{
    const std::string kitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";   // كتاب in UTF-8
    // The byte-order mark is consumed: UTF-8's is dropped, and UTF-16's decides between
    // little-endian and big-endian, as the first three rows show.
    struct Case {
        const char* What;
        SourcePage From;
        std::string In;
        std::string Cp1256;
        std::string Utf8;
    } const cases[] = {
        {"UTF-8 with its mark", SourcePage::Utf8, "\xEF\xBB\xBF" + kitab + " 1", "\xDF\xCA\xC7\xC8 1", kitab + " 1"},
        {"UTF-16 little-endian", SourcePage::Utf16, std::string("\xFF\xFE\x43\x06\x2A\x06", 6), "\xDF\xCA", "\xD9\x83\xD8\xAA"},
        {"UTF-16 big-endian", SourcePage::Utf16, std::string("\xFE\xFF\x06\x43\x06\x2A", 6), "\xDF\xCA", "\xD9\x83\xD8\xAA"},
        {"UTF-16 surrogate pair", SourcePage::Utf16, std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "?", "\xF0\x9F\x98\x80"},
        {"ISO-8859-6 letters", SourcePage::Iso8859_6, "\xE3\xCA\xC7\xC8", "\xDF\xCA\xC7\xC8", kitab},
        // IBM864 writes shaped forms: both outputs get the letters, a ligature two of them.
        {"IBM864 lam-alef", SourcePage::Ibm864, "\x9D", "\xE1\xC7", "\xD9\x84\xD8\xA7"},
        {"IBM864 initial and medial forms", SourcePage::Ibm864, "\xD7\xE4\xA9", "\xD8\xE1\xC8",
         "\xD8\xB7\xD9\x84\xD8\xA8"},   // طلب (one byte stands for initial and medial)
        {"UTF-8 presentation forms", SourcePage::Utf8, "\xEF\xBB\x9F\xEF\xBB\xBC", "\xE1\xE1\xC7",
         "\xD9\x84\xD9\x84\xD8\xA7"},
        {"UTF-16 lam-alef", SourcePage::Utf16, std::string("\xFF\xFE\xFB\xFE", 4), "\xE1\xC7", "\xD9\x84\xD8\xA7"},
        {"Arabic-Indic digits and separators", SourcePage::Utf8, "\xD9\xA1\xD9\xAC\xD9\xA2", "1,2", "1,2"},
        {"a character Windows-1256 lacks stays in UTF-8", SourcePage::Utf8, "\xE4\xB8\xAD", "?", "\xE4\xB8\xAD"},
        {"malformed UTF-8", SourcePage::Utf8, "a\xC3(\xFF", "a?(?", "a\xEF\xBF\xBD(\xEF\xBF\xBD"},
        {"UTF-8 cut short", SourcePage::Utf8, "a\xD9", "a?", "a\xEF\xBF\xBD"},
    };
    // Malformed or truncated UTF-8 gives one "?" in Windows-1256 and one U+FFFD in UTF-8 per bad
    // sequence. For example, "a\xC3(\xFF" yields two of each, and the '(' after the cut sequence
    // is kept.
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.From, TargetEncoding::Cp1256, c.In), c.Cp1256) << c.What;
        EXPECT_EQ(Decode(c.From, TargetEncoding::Utf8, c.In), c.Utf8) << c.What;
    }
}

TEST(SourceDecoder, SequencesSplitBetweenBlocksComeOutWhole)
{
    // The input holds 2-, 3- and 4-byte UTF-8 sequences and a UTF-16 surrogate pair. Blocks of 1
    // to 5 bytes split each of them at every inner position, and every split must match the whole
    // decode.
    const std::string utf8 = "\xEF\xBB\xBF\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 \xE2\x82\xAC \xF0\x9F\x98\x80 end";
    const std::string utf16 = std::string("\xFF\xFE\x43\x06\x3D\xD8\x00\xDE\x2A\x06\x20\x00", 12);
    for (const auto& [page, text] : {std::pair{SourcePage::Utf8, utf8}, std::pair{SourcePage::Utf16, utf16}}) {
        const std::string whole = Decode(page, TargetEncoding::Utf8, text);
        for (std::size_t block = 1; block < 6; ++block)
            EXPECT_EQ(Decode(page, TargetEncoding::Utf8, text, block), whole) << "blocks of " << block;
    }
}

// Every character that could not be converted is counted, whatever the
// reason, with the offset of the first, also when the input comes in blocks.
TEST(SourceDecoder, CountsEveryLostCharacterAndWhereTheFirstStands)
{
    struct Case {
        const char* What;
        SourcePage From;
        TargetEncoding To;
        std::string In;
        std::uint64_t Lost;
        std::uint64_t FirstAt;
    } const cases[] = {
        {"characters Windows-1256 lacks and a bad byte", SourcePage::Utf8, TargetEncoding::Cp1256,
         "ab \xE4\xB8\xAD x \xE2\x82\xAC \xF0\x9F\x98\x80 \xFF", 3, 3},
        {"Windows-1256 bytes read as UTF-8", SourcePage::Utf8, TargetEncoding::Cp1256, "1 \xC7\xE1\xDF\xCA\xC7\xC8", 6, 2},
        {"the same to UTF-8", SourcePage::Utf8, TargetEncoding::Utf8, "1 \xC7\xE1\xDF\xCA\xC7\xC8", 6, 2},
        {"a real U+FFFD is a character", SourcePage::Utf8, TargetEncoding::Utf8, "a\xEF\xBF\xBD", 0, 0},
        {"UTF-8 cut short at the end", SourcePage::Utf8, TargetEncoding::Utf8, "abc\xE2\x82", 1, 3},
        {"undefined ISO-8859-6 byte", SourcePage::Iso8859_6, TargetEncoding::Cp1256, "\xC7\xC7\xA1", 1, 2},
        {"undefined IBM864 byte to UTF-8", SourcePage::Ibm864, TargetEncoding::Utf8, "ab\xA6", 1, 2},
        {"a lone low surrogate", SourcePage::Utf16, TargetEncoding::Utf8, std::string("\xFF\xFE" "a\x00\x00\xDC", 6), 1, 4},
        {"a lone high surrogate at the end", SourcePage::Utf16, TargetEncoding::Utf8, std::string("a\x00\x3D\xD8", 4), 1, 2},
        {"an odd last byte", SourcePage::Utf16, TargetEncoding::Utf8, std::string("a\x00b", 3), 1, 2},
        {"nothing lost", SourcePage::Cp720, TargetEncoding::Cp1256, "\xA0\xA1 abc", 0, 0},
    };
    // Each case is fed whole (block 0) and in blocks of 1, 2 and 3, each time with a fresh
    // decoder. Counts are read after Finish, so a sequence cut short at the end is also counted.
    for (const Case& c : cases) {
        for (const std::size_t block : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
            SourceDecoder decoder(c.From, c.To);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.In.data());
            const std::size_t step = block == 0 ? c.In.size() : block;
            for (std::size_t i = 0; i < c.In.size(); i += step)
                decoder.Convert(bytes + i, std::min(step, c.In.size() - i));
            decoder.Finish();
            // Offsets count input bytes, including any mark. The lone low surrogate sits at byte
            // 4, after the two-byte mark and 'a'; six Windows-1256 bytes read as UTF-8 start lost
            // at byte 2, after "1 ".
            EXPECT_EQ(decoder.Unrepresentable(), c.Lost) << c.What << ", blocks of " << block;
            // FirstLost is nullopt when nothing was lost.
            EXPECT_EQ(decoder.FirstLost(), c.Lost == 0 ? std::nullopt : std::optional<std::uint64_t>(c.FirstAt))
                << c.What << ", blocks of " << block;
        }
    }
}

} // namespace
