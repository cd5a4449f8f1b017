// Lines stored in display order put back in reading order, checked against
// GNU FriBidi as the independent layout: each case's reading-order line is
// laid out by `fribidi --nopad --nobreak --rtl`, stored as a legacy system
// did (shaped forms in IBM864, plain letters in Windows-1256), converted
// with the visual order, and the result laid out by FriBidi again must be
// the stored line.
#include "ReadingOrderDetect.h"
#include "StandardPages.h"
#include "TextOrderStage.h"
#include "Transcoder.h"
#include "Utf8Sequence.h"
#include "VisualOrder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"

using namespace zelmora;

namespace {

bool HaveFribidi()
{
    return std::system("fribidi --version >/dev/null 2>&1") == 0;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// FriBidi's layout of each line (UTF-8 in, UTF-8 out), the U+FEFF it pads
// a ligature with left out.
std::vector<std::string> Fribidi(const std::vector<std::string>& lines)
{
    const zelmora::testing::TempDir dir;
    const std::string in = (dir / "in.txt").string();
    {
        std::ofstream file(in, std::ios::binary);
        for (const std::string& line : lines)
            file << line << '\n';
    }
    const std::string command = "fribidi --nopad --nobreak --rtl " + in;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        ::pclose(pipe);
    for (std::size_t at; (at = out.find("\xEF\xBB\xBF")) != std::string::npos;)
        out.erase(at, 3);
    std::vector<std::string> laid = SplitLines(out);
    laid.resize(lines.size());
    return laid;
}

// A display-order line as letters, still in display order: each shaped
// form as its letter, a lam-alef ligature as alef then lam.
std::string LettersAsShown(const std::string& utf8)
{
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Sequence read = ReadUtf8(bytes + i, utf8.size() - i);
        std::uint8_t folded[MaxFoldUtf8Bytes];
        const std::size_t n = FoldToUtf8(read.Char, folded);
        if (read.Char >= 0xFEF5 && read.Char <= 0xFEFC)
            out.append(reinterpret_cast<char*>(folded) + 2, 2).append(reinterpret_cast<char*>(folded), 2);
        else
            out.append(reinterpret_cast<char*>(folded), n);
        i += read.Length;
    }
    return out;
}

std::string Convert(SourcePage page, TargetEncoding to, TextOrder order, const std::string& in, std::size_t block = 0)
{
    Transcoder transcoder(page, to, OrderStage(to, order));
    std::string out;
    std::string copy = in;
    auto* bytes = reinterpret_cast<std::uint8_t*>(copy.data());
    const std::size_t step = block == 0 ? std::max<std::size_t>(copy.size(), 1) : block;
    for (std::size_t i = 0; i < copy.size(); i += step) {
        const auto part = transcoder.Convert(bytes + i, std::min(step, copy.size() - i));
        out.append(part.begin(), part.end());
    }
    const auto end = transcoder.Finish();
    out.append(end.Tail.begin(), end.Tail.end());
    return out;
}

std::vector<char32_t> Chars(const std::string& utf8)
{
    std::vector<char32_t> chars;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Sequence read = ReadUtf8(bytes + i, utf8.size() - i);
        chars.push_back(read.Char);
        i += read.Length;
    }
    return chars;
}

std::string Letters(char32_t c)
{
    std::uint8_t folded[MaxFoldUtf8Bytes];
    return std::string(reinterpret_cast<char*>(folded), FoldToUtf8(c, folded));
}

// Display-order text in IBM864 as a DOS screen held it: each shaped form by
// the page's byte for the same letter in the closest form it has (a medial
// form as the initial one, a final form as the isolated one), other
// characters by their own byte; what the page lacks is left out.
std::string ToIbm864(const std::string& utf8)
{
    std::string out;
    for (const char32_t c : Chars(utf8)) {
        const std::uint8_t bits = FormJoining(c);
        int best = -1;
        int bestScore = -1;
        for (int b = 1; b < 256; ++b) {
            const char32_t held = StandardPageChar(SourcePage::Ibm864, static_cast<std::uint8_t>(b));
            if (held == c) {
                best = b;
                break;
            }
            if (c < 0x80 || held == 0xFFFD || Letters(held) != Letters(c) || Letters(c).size() < 2)
                continue;
            const std::uint8_t heldBits = FormJoining(held);
            const int score = heldBits == bits ? 3 : (bits == (JoinsNext | JoinsPrevious) && heldBits == JoinsNext) ? 2
                                                 : (bits == JoinsPrevious && heldBits == 0) ? 2 : 1;
            if (score > bestScore)
                best = b, bestScore = score;
        }
        if (best >= 0)
            out.push_back(static_cast<char>(best));
    }
    return out;
}

std::string ToCp1256(const std::string& utf8)
{
    std::string out;
    for (const char32_t c : Chars(utf8)) {
        std::uint8_t bytes[MaxFoldBytes];
        const std::size_t n = FoldToCp1256(c, bytes);
        out.append(reinterpret_cast<char*>(bytes), n);
    }
    return out;
}

std::string Utf8ToPage(const std::string& utf8, SourcePage page)
{
    return page == SourcePage::Ibm864 ? ToIbm864(utf8) : ToCp1256(utf8);
}

// A stored line as the letters it shows, in display order.
std::string StoredAsShown(SourcePage page, const std::string& stored)
{
    SourceDecoder decoder(page, TargetEncoding::Utf8, true);
    const auto read = decoder.Convert(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    return LettersAsShown(std::string(read.begin(), read.end()));
}

// Reading-order lines, each a kind of trouble for the inverse layout.
const std::vector<std::string> Lines = {
    "\u0643\u062A\u0627\u0628 \u0627\u0644\u0645\u062F\u0631\u0633\u0629",                    // Arabic words
    "\u0641\u064A \u0639\u0627\u0645 1998 \u0648 2024 \u0643\u0627\u0646",                    // numbers inside Arabic
    "\u064A\u0633\u062A\u062E\u062F\u0645 LVM \u0648 RAID \u0645\u0639\u0627",               // Latin words inside Arabic
    "\u0627\u0644\u0645\u0644\u0641 (\u0627\u0644\u0623\u0648\u0644) \u0648[\u0627\u0644\u062B\u0627\u0646\u064A]",   // brackets, mirrored
    "\u0642\u0627\u0644 \"\u0646\u0639\u0645\" \u062B\u0645 \u0630\u0647\u0628.",              // quotes and a full stop
    "\u0643\u064E\u062A\u064E\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C", // marks on the letters
    "\u0644\u0627 \u0633\u0644\u0627\u0645 \u0627\u0644\u0625\u0633\u0644\u0627\u0645",          // lam-alef ligatures
    "",                                                                                       // an empty line
    "Hello, world: 3 files (all new).",                                                       // Latin only
    "\u0627\u0644\u0646\u0633\u0628\u0629 50% \u0645\u0646 10.5 \u0643\u063A\u0645",           // a number with signs
};

} // namespace

// --order visual gives lines that FriBidi lays out as they were stored, in
// both storages, with LF and CR LF, in blocks of any size.
TEST(VisualOrder, LinesComeBackSoTheLayoutGivesTheStoredLine)
{
    if (!HaveFribidi())
        GTEST_SKIP() << "fribidi (libfribidi-bin) is not installed";
    const std::vector<std::string> shown = Fribidi(Lines);
    for (const SourcePage page : {SourcePage::Windows, SourcePage::Ibm864}) {
        for (const char* eol : {"\n", "\r\n"}) {
            std::string stored;
            std::vector<std::string> expected;
            for (const std::string& line : shown) {
                // IBM864 keeps FriBidi's shaped forms where it has them; the
                // plain page holds the letters in the order shown.
                const std::string kept = Utf8ToPage(page == SourcePage::Ibm864 ? line : LettersAsShown(line), page);
                stored += kept + eol;
                expected.push_back(StoredAsShown(page, kept));
            }
            for (const std::size_t block : {std::size_t{0}, std::size_t{7}}) {
                const std::string out = Convert(page, TargetEncoding::Utf8, TextOrder::Visual, stored, block);
                std::vector<std::string> lines = SplitLines(out);
                ASSERT_EQ(lines.size(), Lines.size()) << NameOf(page);
                for (std::string& line : lines) {
                    const bool crlf = !line.empty() && line.back() == '\r';
                    EXPECT_EQ(crlf, std::string(eol) == "\r\n") << NameOf(page) << ": " << line;
                    if (crlf)
                        line.pop_back();
                }
                const std::vector<std::string> laid = Fribidi(lines);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    EXPECT_EQ(LettersAsShown(laid[i]), expected[i])
                        << NameOf(page) << " block " << block << ": stored line " << i << " came out as " << lines[i];
            }
        }
    }
}

// The Windows-1256 output is the same text as the UTF-8 output, letters
// only; a line over the cap is written as it was stored.
TEST(VisualOrder, Windows1256OutputAndLinesPastTheCap)
{
    const std::string stored = "\xC8\xC7\xCA\xDF 12\n";   // "باتك 12": كتاب shown reversed
    EXPECT_EQ(Convert(SourcePage::Windows, TargetEncoding::Cp1256, TextOrder::Visual, stored), "12 \xDF\xCA\xC7\xC8\n");
    // IBM864's lam-alef ligature stays lam then alef in reading order.
    EXPECT_EQ(Convert(SourcePage::Ibm864, TargetEncoding::Cp1256, TextOrder::Visual, "\xA9\x9D\xD7"),
              "\xD8\xE1\xC7\xC8");   // stored left to right: beh, lam-alef, tah; read: طلاب
    std::string longLine(MaxOrderedLine + 10, '\xC7');
    longLine[0] = '\xC8';
    const std::string out = Convert(SourcePage::Windows, TargetEncoding::Cp1256, TextOrder::Visual, longLine + "\n\xC8\xC7\n", 4096);
    EXPECT_TRUE(out == longLine + "\n\xC7\xC8\n") << "the long line changed, or the next was not reordered: "
                                                  << out.size() << " bytes, ending " << out.substr(out.size() - 8);
}

// The order is told from the text: shaped forms by their places, plain
// letters by the words they make; a file in reading order is never called
// visual, nor one without Arabic words.
TEST(ReadingOrderDetect, TellsTheOrderFromTheText)
{
    const std::string text = "\u0643\u0627\u0646 \u0627\u0644\u0645\u0644\u0641 \u0627\u0644\u0630\u064A \u0641\u062A\u062D\u062A\u0647 "
                             "\u0645\u0646 \u0627\u0644\u0642\u0631\u0635 \u0627\u0644\u0635\u0644\u0628 \u0643\u0628\u064A\u0631\u0627 "
                             "\u0641\u064A \u0627\u0644\u0645\u0643\u062A\u0628\u0629 \u0627\u0644\u0639\u0627\u0645\u0629 \u0627\u0644\u064A\u0648\u0645";
    if (!HaveFribidi())
        GTEST_SKIP() << "fribidi (libfribidi-bin) is not installed";
    const std::string shown = Fribidi({text})[0];
    const auto sample = [](const std::string& s) { return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    const std::string visual864 = Utf8ToPage(shown, SourcePage::Ibm864);
    const std::string visual1256 = Utf8ToPage(LettersAsShown(shown), SourcePage::Windows);
    const std::string logical1256 = Utf8ToPage(text, SourcePage::Windows);
    EXPECT_EQ(DetectTextOrder(sample(visual864), SourcePage::Ibm864).Order, TextOrder::Visual);
    EXPECT_GT(DetectTextOrder(sample(visual864), SourcePage::Ibm864).FormVotes, 0u);
    EXPECT_EQ(DetectTextOrder(sample(visual1256), SourcePage::Windows).Order, TextOrder::Visual);
    EXPECT_EQ(DetectTextOrder(sample(logical1256), SourcePage::Windows).Order, TextOrder::Logical);
    EXPECT_EQ(DetectTextOrder(sample(text), SourcePage::Utf8).Order, TextOrder::Logical);
    EXPECT_EQ(DetectTextOrder(sample(std::string("plain ASCII text, 12 lines")), SourcePage::Windows).Confidence, 0.0);
}
