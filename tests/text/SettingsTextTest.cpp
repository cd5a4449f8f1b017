/*
 * Checks how settings text is read and written. SettingsText::Parse turns raw bytes in any of four
 * encodings and three kinds of line end into kept lines, and Value and Integer look keys up in
 * those lines. ParseInteger reads signed 32-bit decimals, and FormatSettings writes pairs back as
 * bytes. SettingsReader takes the same bytes fed in pieces, and its Finish must give the lines a
 * single Parse gives. The tests also pin down what is dropped or tolerated: malformed bytes, lines
 * without '=', repeated keys, overlong lines and keys past MaxKeys.
 */
#include "SettingsText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelmora {
namespace {

// Builds UTF-16 bytes by hand: the byte order mark for the chosen order, then each code unit split
// into high and low byte, high first only for big-endian; u"A" little-endian gives FF FE 41 00.
std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        const char high = char(unit >> 8), low = char(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// All four inputs hold the same text, so one set of checks serves every encoding; CR LF, lone LF
// and lone CR each end one line, which makes four.
TEST(SettingsText, EncodingsAndLineEndsGiveTheSameValues)
{
    // "خط" is CE D8 in Windows-1256 and D8 AE D8 B7 in UTF-8.
    const std::u16string text = u"Language=1\r\nFontFaceName=خط\nWrap=1\rStatusBar=0";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"Windows-1256", "Language=1\r\nFontFaceName=\xCE\xD8\nWrap=1\rStatusBar=0"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFLanguage=1\r\nFontFaceName=\xD8\xAE\xD8\xB7\nWrap=1\rStatusBar=0"},
        {"UTF-16 little-endian", Utf16(text, false)},
        {"UTF-16 big-endian", Utf16(text, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsText settings = SettingsText::Parse(c.bytes);
        EXPECT_EQ(settings.Lines().size(), 4u);
        EXPECT_EQ(settings.Integer(u"Language"), 1);
        EXPECT_EQ(settings.Value(u"FontFaceName"), std::u16string(u"خط"));
        EXPECT_EQ(settings.Integer(u"Wrap"), 1);
        EXPECT_EQ(settings.Integer(u"StatusBar"), 0);
    }
}

TEST(SettingsText, KeysAreFoundAsTheReaderTakesThem)
{
    // "wrap=1" comes before "Wrap=0", so the first-match rule decides the result.
    const SettingsText settings = SettingsText::Parse(
        "no equals sign\r\n"
        "wrap=1\r\n"
        "Wrap=0\r\n"
        "Language =1\r\n"
        "FontFaceName= Courier New \r\n"
        "Equation=a=b\r\n"
        "Empty=\r\n");
    EXPECT_EQ(settings.Value(u"WRAP"), std::u16string(u"1")) << "letter case ignored, first match wins";
    EXPECT_EQ(settings.Value(u"Language"), std::nullopt) << "a blank before '=' names another key";
    EXPECT_EQ(settings.Value(u"FontFaceName"), std::u16string(u" Courier New ")) << "not trimmed";
    EXPECT_EQ(settings.Value(u"Equation"), std::u16string(u"a=b")) << "split at the first '='";
    EXPECT_EQ(settings.Value(u"Empty"), std::u16string());
    EXPECT_EQ(settings.Value(u"no equals sign"), std::nullopt);
}

TEST(SettingsText, IntegersAreSigned32BitDecimals)
{
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in int
    // before the minus applies.
    const struct {
        std::u16string_view text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {u"0", 0}, {u"-40", -40}, {u"+7", 7}, {u"  12", 12}, {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1}, {u"2147483648", std::nullopt}, {u"99999999999999999999", std::nullopt},
        {u"", std::nullopt}, {u"-", std::nullopt}, {u"12 ", std::nullopt}, {u"1.5", std::nullopt},
        {u"abc", std::nullopt}, {u"١٢", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each UTF-16 unit is narrowed to one char, so non-ASCII cases show garbled in the trace;
        // only the label suffers.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ParseInteger(c.text), c.value);
    }
}

TEST(SettingsText, MalformedBytesNeverFail)
{
    // The case with zero bytes needs the (pointer, 7) constructor, since a string built from the
    // literal alone would stop at the first zero.
    const std::string cases[] = {
        "", "\xEF\xBB\xBF", "\xFF\xFE" "A", "\xEF\xBB\xBF\xC3\x28=1\r\n\xF4\x90\x80\x80=2\xE2\x82",
        std::string("\0\0=\0\r\n", 7), "\xFE\xFF\xD8\x00\x00=\x00" "1",
    };
    for (const std::string& bytes : cases) {
        const SettingsText settings = SettingsText::Parse(bytes);
        EXPECT_EQ(settings.Integer(u"FontCharSet"), std::nullopt);
    }
    // Empty input yields no lines, not one empty line.
    EXPECT_TRUE(SettingsText::Parse("").Lines().empty());
}

TEST(SettingsText, WrittenInWindows1256WithCrLfAndNoMark)
{
    // Every pair ends in CR LF, the last one too; the value with no Windows-1256 form comes out as
    // one '?' per character.
    const std::string bytes = FormatSettings({{u"Language", u"1"}, {u"FontFaceName", u"خط"}, {u"Other", u"שלום"}});
    EXPECT_EQ(bytes, "Language=1\r\nFontFaceName=\xCE\xD8\r\nOther=????\r\n");
    // What was written reads back, except the characters the code page lacks.
    const SettingsText settings = SettingsText::Parse(bytes);
    EXPECT_EQ(settings.Value(u"FontFaceName"), std::u16string(u"خط"));
    EXPECT_EQ(settings.Value(u"Other"), std::u16string(u"????"));
}

// Pieces of 1, 2, 3 and 5 bytes split marks, multibyte sequences, UTF-16 units and CR LF across
// Feed calls, so the reader must carry partial data forward; "\r\r" tests that a lone CR followed
// by CR LF still gives exactly one empty line.
TEST(SettingsText, ReadInPiecesOfAnySizeGivesTheSameLines)
{
    const std::u16string text = u"Language=1\r\nFontFaceName=خط\nWrap=1\r\rStatusBar=0\r\n";
    const std::string inputs[] = {
        "Language=1\r\nFontFaceName=\xCE\xD8\nWrap=1\r\rStatusBar=0\r\n",
        "\xEF\xBB\xBFLanguage=1\r\nFontFaceName=\xD8\xAE\xD8\xB7\nWrap=1\r\rStatusBar=0\r\n",
        Utf16(text, false),
        Utf16(text, true),
        "\xEF\xBBx=1",   // the start of a mark only
    };
    for (const std::string& bytes : inputs) {
        const SettingsText whole = SettingsText::Parse(bytes);
        for (std::size_t piece : {1u, 2u, 3u, 5u}) {
            SCOPED_TRACE(::testing::Message() << bytes.size() << " bytes in pieces of " << piece);
            SettingsReader reader;
            // The last piece may be shorter than the others, because substr clips it at the end.
            for (std::size_t i = 0; i < bytes.size(); i += piece)
                reader.Feed(std::string_view(bytes).substr(i, piece));
            EXPECT_EQ(reader.Finish().Lines(), whole.Lines());
        }
    }
    EXPECT_EQ(SettingsText::Parse("\xEF\xBBx=1").Value(u"\u00EF\u00BBx"), std::u16string(u"1"))
        << "not UTF-8 without the whole mark: the bytes are Windows-1256";
}

TEST(SettingsText, KeepsOnlyWhatALookupCanFind)
{
    // Lines without "=", repeated keys, more keys than are kept and lines
    // too long to be the program's: none of them is kept.
    std::string bytes(100000, '\n');
    // WRAP repeats Wrap under case-insensitive matching, so it is dropped and Integer gives 1.
    bytes += "Wrap=1\r\nWRAP=0\r\n";
    // Key and '=' push this line past MaxLineBytes, so the whole line is dropped and FontFaceName
    // is not found.
    bytes += "FontFaceName=" + std::string(SettingsText::MaxLineBytes, 'x') + "\r\n";
    // Wrap takes one kept slot, so only Key0 through Key(MaxKeys-2) fit.
    for (std::size_t i = 0; i < 2 * SettingsText::MaxKeys; ++i)
        bytes += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    const SettingsText settings = SettingsText::Parse(bytes);
    EXPECT_EQ(settings.Lines().size(), SettingsText::MaxKeys);
    EXPECT_EQ(settings.Integer(u"Wrap"), 1);
    EXPECT_EQ(settings.Value(u"FontFaceName"), std::nullopt);
    EXPECT_EQ(settings.Integer(u"Key0"), 0);
    // Key300 is expected to be missing, which holds while MaxKeys is at most 301.
    EXPECT_EQ(settings.Integer(u"Key" + std::u16string(u"300")), std::nullopt);
}

} // namespace
} // namespace zelmora
