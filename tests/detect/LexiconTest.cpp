// The lexicon on words whose misreadings the detector must tell apart: a word
// is known with its prefixes, the article and the accusative's alef, and the
// heh that a page reads for a teh marbuta, or a tanween where none can stand,
// makes an unknown word.
#include "Lexicon.h"

#include "DetectCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelmora;

namespace {

std::size_t UnknownIn(const std::string& utf8)
{
    SourceDecoder decoder(SourcePage::Utf8, TargetEncoding::Cp1256);
    const auto text = decoder.Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return UnknownWords(bytes);
}

TEST(Lexicon, KnowsWordsWithTheirPrefixesAndEndings)
{
    struct Case {
        const char* text;
        std::size_t unknown;
    };
    const Case cases[] = {
        {"\xD8\xA7\xD9\x84\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9", 0},             // the message
        {"\xD8\xA7\xD9\x84\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD9\x87", 1},             // ... with a heh
        {"\xD9\x88\xD8\xA7\xD9\x84\xD9\x85\xD9\x84\xD9\x81\xD8\xA7\xD8\xAA "         // and the files,
         "\xD9\x84\xD9\x84\xD9\x85\xD9\x84\xD9\x81\xD8\xA7\xD8\xAA", 0},             // for the files
        {"\xD8\xA7\xD9\x84\xD9\x83\xD9\x8A\xD9\x81\xD9\x8A\xD8\xA9 "                 // the manner, by the manner,
         "\xD9\x88\xD8\xA8\xD8\xA7\xD9\x84\xD9\x83\xD9\x8A\xD9\x81\xD9\x8A\xD8\xA9 " // for the manner: known
         "\xD9\x84\xD9\x84\xD9\x83\xD9\x8A\xD9\x81\xD9\x8A\xD8\xA9", 0},             // by "manner" alone
        {"\xD8\xA7\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD8\xA7\xD9\x85\xD9\x87", 0},     // its use
        // The article and a pronoun ending never come together.
        {"\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD8\xAA\xD8\xAE\xD8\xAF\xD8\xA7\xD9\x85\xD9\x87", 1},
        {"\xD8\xB9\xD9\x85\xD9\x84\xD9\x8A\xD9\x8B\xD8\xA7", 0},                     // practically (-iyyan)
        {"\xD9\x88 \xD8\xA8", 1},                                                    // a lone waw, a lone beh
        // A tanween never comes with the article, nor on a tatweel that
        // ends a word: how a page's yeh or alef maksura read as one looks.
        {"\xD8\xA7\xD9\x84\xD8\xAC\xD8\xB3\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xAC\xD8\xB3\xD8\xB1\xD9\x8D", 1}, // the bridge, "the bridge-in"
        {"\xD8\xAC\xD8\xB3\xD8\xB1\xD9\x8C \xD9\x88\xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1\xD9\x8B", 0},        // a bridge, and evening
        {"\xD8\xB9\xD9\x84\xD9\x80\xD9\x80\xD9\x89 \xD8\xB9\xD9\x84\xD9\x80\xD9\x80\xD9\x8C", 1},        // on, stretched; "on" read as a tanween
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnknownIn(c.text), c.unknown) << c.text;
}

} // namespace
