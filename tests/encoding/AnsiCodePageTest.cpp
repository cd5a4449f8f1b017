/*
 * Checks the Windows-1256 helpers in two ways. AnsiToUnicode is compared with the system iconv for
 * all 256 bytes. The UTF-16 and UTF-8 string forms are checked on worked bytes, and UnicodeToAnsi
 * is checked for the round trip and for characters the page lacks.
 */
#include "AnsiCodePage.h"

#include <gtest/gtest.h>

#include <iconv.h>

using namespace zelmora;

// Our decode table against the system's own Windows-1256 converter.
TEST(AnsiCodePage, EveryByteDecodesAsTheSystemConverterDoes)
{
    iconv_t cd = iconv_open("UTF-16LE", "CP1256");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[4] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // Each byte must convert to exactly one UTF-16LE unit, leaving 2 of the 4 output bytes
        // unused. The unit is then assembled low byte first.
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << b;
        ASSERT_EQ(outLeft, 2u) << "one UTF-16 unit per byte";
        const char16_t expected = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
        EXPECT_EQ(AnsiToUnicode(static_cast<std::uint8_t>(b)), expected) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(AnsiCodePage, DecodesToUtf16AndUtf8)
{
    const std::uint8_t word[] = {0xDF, 0xCA, 0xC7, 0xC8, 0x20, 0x31, 0x00};
    // The length passed includes the trailing zero byte, which becomes a U+0000 character instead
    // of ending the text. AppendAnsiAsUtf8 is given 6 bytes, so it stops before that zero.
    EXPECT_EQ(AnsiToUtf16(word, sizeof word), u"\u0643\u062A\u0627\u0628 1" + std::u16string(1, u'\0'));
    std::string utf8;
    AppendAnsiAsUtf8(utf8, word, 6);
    EXPECT_EQ(utf8, "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 1");
    const std::uint8_t euro[] = {0x80};
    utf8.clear();
    AppendAnsiAsUtf8(utf8, euro, 1);
    // A single input byte may need three UTF-8 bytes.
    EXPECT_EQ(utf8, "\xE2\x82\xAC");
}

TEST(AnsiCodePage, EncodesBackAndMarksWhatItCannotRepresent)
{
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        // Every byte must survive a decode followed by an encode back to the same byte.
        const std::string back = UnicodeToAnsi(std::u16string(1, AnsiToUnicode(byte)));
        ASSERT_EQ(back, std::string(1, static_cast<char>(byte))) << b;
    }
    EXPECT_EQ(UnicodeToAnsi(u"Courier New"), "Courier New");
    EXPECT_EQ(UnicodeToAnsi(u"\u05D0x"), "?x");             // Hebrew alef
    EXPECT_EQ(UnicodeToAnsi(u"\U0001F600!"), "?!");         // one "?" for a surrogate pair
}
