// The seven tables checked against a second, independent transcription written
// in run notation ("A5-AD>C1-C9"), plus the conversion rules.
#include "uCodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace zelmora;

namespace {

// One row per converting code page: its index, the name CodePageNames must give it, how many of
// the 256 bytes change, and its byte runs in the notation ParseRuns reads.
struct Expected {
    CodePageIndex Index;
    const char* Name;
    int ChangingEntries;
    const char* Runs;   // "X-Y>P-Q" or "X>P", separated by blanks
};

const Expected Tables[] = {
    {1, "NAFITHA", 38, "A5-AD>C1-C9 C4>2D E0-EC>CA-D6 ED-F4>D8-DF F5>E1 F6>E3 F8-F9>E4-E5 FB>E6 FC-FD>EC-ED"},
    {2, "SAKHR", 40,
     "2C>A1 A5-AD>C1-C9 B3>7C C4>2D E0-EC>CA-D6 ED-F0>D8-DB F1-F3>DD-DF F4>E1 F5-F7>E3-E5 F9>E6 FA-FB>EC-ED FC>DC"},
    {3, "ADOS", 41,
     "00>FD 2D>C4 7C>B3 A1>2C C1-C9>A5-AD CA-D6>E0-EC D8-DB>ED-F0 DC>FB DD-DF>F1-F3 E1>F4 E3-E6>F5-F8 EC-ED>F9-FA"},
    {4, "IBM", 56,
     "2C>A1 3B>BA 81>DC 82>F8 86>FA 8C>F6 8E>F2 91-96>C1-C6 98>C7 9F>CC A1-A2>CD-CE A4>CF A5>C3 A6>20 A7>20 "
     "A8-A9>C7-C8 AA-AB>CA-CB AC>A1 AD>CC AE>D6 AF>D8 C9>E5 D7-DA>D8-DB DE>E4 DF>DA E0-E3>DC-DF E4>E1 "
     "E5-E8>E3-E6 E9-EA>EC-ED EF-F0>E3-E4 F3>E6 F4-F5>E5-E6 F6>EC F8>ED FC>DC FD>ED"},
    {5, "APTEC", 46,
     "00>20 2C>A1 3B>BA 81>DC 82>F8 86>FA 8C>F6 8E>F2 91-96>C1-C6 98-99>C7-C8 9B-9C>C9-CA 9E-9F>CB-CC "
     "A1-A2>CD-CE A4>CF A6-A7>D0-D1 A9>D2 AB-AE>D3-D6 AF>D8 E0-E2>D9-DB E4>DD E6-E7>DE-DF EA>E1 EF-F0>E3-E4 "
     "F3>E6 F4-F5>E5-E6 F6>EC F8>ED FC>DC"},
    {6, "ASMO406", 59,
     "59>09 7A>78 A0-A2>20-22 A3>2A A4-A6>24-26 A7>25 A8>29 A9>28 AA-BE>2A-3E C1>DC D7-DA>D8-DB DB>5D DC>5C "
     "DD>5B DE-DF>5E-5F E0-E3>DC-DF E4>E1 E5-E8>E3-E6 E9-EA>EC-ED FA>2E FB>7D FC>7C FD>C6 FE>5C"},
    {7, "AWORD", 68,
     "A0-A2>20-22 A3>2A A4-A6>24-26 A7>25 A8>29 A9>28 AA-BE>2A-3E C1>DC D0>C1 D1>C7 D3>C3 D5>C2 D6>C8 "
     "D8-DB>C9-CC DD-E2>CD-D2 E4-E7>D3-D6 E8-EB>D8-DB EC-EE>DD-DF F0>E1 F6-F9>E3-E6 FA>C4 FB-FC>EC-ED FD>C6 FE>5C"},
};

// The byte each source byte becomes under the transcription; identity elsewhere.
std::vector<int> ParseRuns(const std::string& runs)
{
    // The map starts as identity, so any byte no run names keeps its own value, matching a -1
    // table entry.
    std::vector<int> map(256);
    for (int b = 0; b < 256; ++b)
        map[b] = b;
    std::istringstream in(runs);
    std::string item;
    while (in >> item) {
        const auto arrow = item.find('>');
        // Each item is split at '>', then each side at '-', and every number is read as hex. A
        // side with no dash stands for a run of one byte.
        const std::string from = item.substr(0, arrow), to = item.substr(arrow + 1);
        const auto dash = from.find('-');
        const int lo = std::stoi(from.substr(0, dash), nullptr, 16);
        const int hi = dash == std::string::npos ? lo : std::stoi(from.substr(dash + 1), nullptr, 16);
        const int toLo = std::stoi(to.substr(0, to.find('-')), nullptr, 16);
        // When the target side is a range, its width must equal the width of the source range;
        // otherwise the transcription row is itself inconsistent.
        if (to.find('-') != std::string::npos) {
            EXPECT_EQ(std::stoi(to.substr(to.find('-') + 1), nullptr, 16) - toLo, hi - lo) << item;
        }
        // For "A5-AD>C1-C9", lo is 0xA5, hi is 0xAD and toLo is 0xC1, so 0xA7 maps to 0xC1 + 2 =
        // 0xC3.
        for (int b = lo; b <= hi; ++b)
            map[b] = toLo + (b - lo);
    }
    return map;
}

// Takes the bytes by value, converts that copy in place over its whole length, and returns it.
std::vector<std::uint8_t> Convert(CodePageIndex index, std::vector<std::uint8_t> bytes)
{
    CodePageTable table{};
    BuildCodePageTable(index, table);
    ConvertBytes(table, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

} // namespace

TEST(CodePageTables, EveryTableMatchesItsTranscriptionByteForByte)
{
    for (const Expected& e : Tables) {
        SCOPED_TRACE(e.Name);
        EXPECT_EQ(CodePageNames[static_cast<std::size_t>(e.Index)], e.Name);
        CodePageTable table{};
        BuildCodePageTable(e.Index, table);
        const std::vector<int> expected = ParseRuns(e.Runs);
        int changing = 0;
        for (int b = 0; b < 256; ++b) {
            const std::int32_t entry = table[static_cast<std::size_t>(b)];
            // A positive entry is the new byte; zero or -1 keeps the source byte. The comparison
            // is therefore made on the byte that results, and each entry must lie between -1 and
            // 0xFF.
            const int result = entry > 0 ? entry : b;
            EXPECT_EQ(result, expected[b]) << "source byte " << std::hex << b;
            EXPECT_GE(entry, -1);
            EXPECT_LE(entry, 0xFF);
            changing += result != b;
        }
        // Only bytes whose result differs from themselves are counted. For NAFITHA the runs give 9
        // + 1 + 13 + 8 + 1 + 1 + 2 + 1 + 2 = 38.
        EXPECT_EQ(changing, e.ChangingEntries);
    }
}

TEST(CodePageTables, IndicesOutsideOneToSevenConvertNothing)
{
    // INT32_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // negation. The table is prefilled with 123, so any entry left unset would show.
    for (CodePageIndex index : {0, -1, 8, 100, -2147483647 - 1}) {
        CodePageTable table{};
        table.fill(123);
        BuildCodePageTable(index, table);
        for (std::int32_t entry : table)
            ASSERT_EQ(entry, -1) << index;
        std::vector<std::uint8_t> all(256);
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<std::uint8_t>(b);
        EXPECT_EQ(Convert(index, all), all);
    }
}

TEST(CodePageTables, UnnamedEntriesAreMinusOne)
{
    CodePageTable table{};
    BuildCodePageTable(1, table);
    // 0x00, 0x41 and 0xF7 are named by no NAFITHA run, so their entries are -1 rather than their
    // own value.
    EXPECT_EQ(table[0x00], -1);
    EXPECT_EQ(table[0x41], -1);
    EXPECT_EQ(table[0xF7], -1);
}

TEST(ConvertBytes, WorkedExamples)
{
    struct Case {
        CodePageIndex Index;
        std::vector<std::uint8_t> In, Out;
    };
    // Under IBM, both A8 and 98 give C7, per the runs A8-A9>C7-C8 and 98>C7. Under ADOS the
    // conversion goes the other way, and its zero byte becomes FD.
    const Case cases[] = {
        {1, {0xF4, 0xE0, 0xAB, 0xAC, 0x20, 0x31}, {0xDF, 0xCA, 0xC7, 0xC8, 0x20, 0x31}},
        {4, {0xE3, 0xAA, 0xA8, 0xA9}, {0xDF, 0xCA, 0xC7, 0xC8}},
        {4, {0xE3, 0xAA, 0x98, 0xA9}, {0xDF, 0xCA, 0xC7, 0xC8}},
        {7, {0xEE, 0xD9, 0xD1, 0xD6}, {0xDF, 0xCA, 0xC7, 0xC8}},
        {3, {0xDF, 0xCA, 0xC7, 0xC8, 0x00}, {0xF3, 0xE0, 0xAB, 0xAC, 0xFD}},
        // The same four source bytes under three code pages.
        {1, {0xF4, 0xE0, 0xAB, 0xAC}, {0xDF, 0xCA, 0xC7, 0xC8}},
        {2, {0xF4, 0xE0, 0xAB, 0xAC}, {0xE1, 0xCA, 0xC7, 0xC8}},
        {4, {0xF4, 0xE0, 0xAB, 0xAC}, {0xE5, 0xDC, 0xCB, 0xA1}},
        // No chaining: A8 -> C4 and C4 -> 2D.
        {1, {0xA8, 0xC4}, {0xC4, 0x2D}},
        // ASMO406 changes two ASCII letters.
        {6, {'Y', 'z'}, {0x09, 'x'}},
        // Zero bytes: FD under ADOS, 20 under APTEC, zero elsewhere.
        {5, {0x00}, {0x20}},
        {1, {0x00}, {0x00}},
        {6, {0x00}, {0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.Index, c.In), c.Out) << CodePageNames[static_cast<std::size_t>(c.Index)];
}

TEST(ConvertBytes, OnlyTheListedAsciiBytesChange)
{
    // Below 0x80 only 2C, 3B, 00, 2D, 7C, 59 and 7A change, and only in the tables named.
    const std::vector<std::pair<int, std::vector<int>>> changes = {
        {1, {}}, {2, {0x2C}}, {3, {0x00, 0x2D, 0x7C}}, {4, {0x2C, 0x3B}},
        {5, {0x00, 0x2C, 0x3B}}, {6, {0x59, 0x7A}}, {7, {}},
    };
    for (const auto& [index, expected] : changes) {
        CodePageTable table{};
        BuildCodePageTable(index, table);
        std::vector<int> changed;
        // Only a positive entry that differs from its own byte counts as a change.
        for (int b = 0; b < 0x80; ++b)
            if (table[static_cast<std::size_t>(b)] > 0 && table[static_cast<std::size_t>(b)] != b)
                changed.push_back(b);
        EXPECT_EQ(changed, expected) << index;
    }
}

TEST(ConvertBytes, CountBoundsTheBytesTouched)
{
    CodePageTable table{};
    BuildCodePageTable(1, table);
    // Zero and negative counts touch nothing. A count of 2 on three bytes converts only the first
    // two.
    for (std::int32_t count : {0, -1, -20480}) {
        std::vector<std::uint8_t> buffer = {0xF4, 0xE0};
        ConvertBytes(table, buffer.data(), count);
        EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0xF4, 0xE0})) << count;
    }
    std::vector<std::uint8_t> buffer = {0xF4, 0xE0, 0xAB};
    ConvertBytes(table, buffer.data(), 2);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0xDF, 0xCA, 0xAB}));
}

TEST(ConvertBytes, ZeroAndNegativeEntriesKeepTheByte)
{
    CodePageTable table{};
    table.fill(-1);
    table[0x41] = 0;
    table[0x42] = -7;
    table[0x43] = 0x1FF;   // only the low 8 bits are written
    std::vector<std::uint8_t> buffer = {0x41, 0x42, 0x43};
    ConvertBytes(table, buffer.data(), 3);
    // The entries 0 for 0x41 and -7 for 0x42 both keep the byte; only 0x43 changes.
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0x41, 0x42, 0xFF}));
}

TEST(ConvertBytes, ByteMapAgreesWithTheTableForEveryCodePageAndByte)
{
    // The loop runs from -1 to 8, so the out-of-range neighbours on both sides are covered as
    // well. MakeByteMap must give the same bytes as the signed table.
    for (CodePageIndex index = -1; index <= 8; ++index) {
        CodePageTable table{};
        BuildCodePageTable(index, table);
        std::vector<std::uint8_t> a(256);
        for (int b = 0; b < 256; ++b)
            a[b] = static_cast<std::uint8_t>(b);
        std::vector<std::uint8_t> b = a;
        ConvertBytes(table, a.data(), 256);
        ConvertBytes(MakeByteMap(table), b.data(), b.size());
        EXPECT_EQ(a, b) << index;
    }
}

TEST(CodePageNames, NamesAndIndicesInAnyCase)
{
    // Names match in any case, and indices match as decimal strings from 0 to 7. A prefix of a
    // name, an index outside 0 to 7, or an empty string gives nullopt. The list keeps index order.
    EXPECT_EQ(CodePageFromName("WINDOWS"), 0);
    EXPECT_EQ(CodePageFromName("nafitha"), 1);
    EXPECT_EQ(CodePageFromName("Asmo406"), 6);
    EXPECT_EQ(CodePageFromName("7"), 7);
    EXPECT_EQ(CodePageFromName("8"), std::nullopt);
    EXPECT_EQ(CodePageFromName("-1"), std::nullopt);
    EXPECT_EQ(CodePageFromName("NAFITH"), std::nullopt);
    EXPECT_EQ(CodePageFromName(""), std::nullopt);
    EXPECT_EQ(CodePageNameList(), "WINDOWS, NAFITHA, SAKHR, ADOS, IBM, APTEC, ASMO406, AWORD");
}
