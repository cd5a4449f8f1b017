// Recognising a table by its content: what proves one, and near misses that
// must stay plain bytes.

#include "DbaseTables.h"
#include "TableLayout.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelmora::testing::dbf;
using zelmora::dbase::ReadTableLayout;

namespace {

// Four fields whose widths add to 12 + 6 + 8 + 1 = 27 bytes, so with the deletion flag each record
// takes 28, and the header without a backlink area is 32 + 4 * 32 + 1 = 161 bytes.
std::vector<FieldSpec> SomeFields()
{
    return {{Of("NAME"), 'C', 12}, {Of("QTY"), 'N', 6, 2}, {Of("BORN"), 'D', 8}, {Of("OK"), 'L', 1}};
}

// The record at index 1 is marked deleted, so every table built from these carries a deletion flag
// other than the live one.
std::vector<Record> SomeRecords(int count)
{
    std::vector<Record> records;
    for (int i = 0; i < count; ++i)
        records.push_back({i == 1, {Text("\xA5\xA6 x", 12), Number(i, 6), Of("20240615"), Of("T")}});
    return records;
}

// A Change left empty tests the table exactly as it is built; IsTable is whether a layout must be
// read from the result.
struct Case {
    const char* Name;
    std::uint8_t Version;
    std::function<void(Bytes&)> Change;
    bool IsTable;
};

} // namespace

TEST(TableLayout, ProvedByItsContentOnly)
{
    // Builds a Change that overwrites the single byte at the given offset.
    const auto setByte = [](std::size_t at, std::uint8_t value) { return [=](Bytes& t) { t[at] = value; }; };
    const Case cases[] = {
        {"dBASE III", 0x03, {}, true},
        {"dBASE III with memo", 0x83, {}, true},
        {"dBASE IV", 0x04, {}, true},
        {"dBASE IV with memo", 0x8B, {}, true},
        {"dBASE IV SQL", 0x43, {}, true},
        {"dBASE IV SQL system", 0x63, {}, true},
        {"dBASE IV SQL with memo", 0xCB, {}, true},
        {"dBASE IV 0x8E", 0x8E, {}, true},
        {"dBASE 5", 0x05, {}, true},
        {"FoxBASE", 0xF5, {}, true},
        {"FoxPro", 0xFB, {}, true},
        {"Visual FoxPro", 0x30, {}, true},
        {"Visual FoxPro autoincrement", 0x31, {}, true},
        {"Visual FoxPro varchar", 0x32, {}, true},
        {"one zero after the terminator", 0x03,
         [](Bytes& t) {
             // One zero goes right after the terminator at offset 161, and the header length in
             // byte 8 grows from 161 to 162 to cover it; a header one longer without that zero is
             // rejected further down.
             t.insert(t.begin() + 32 + 4 * 32 + 1, 0);
             t[8] = static_cast<std::uint8_t>(t[8] + 1);
         },
         true},
        {"records missing at the end", 0x03, [](Bytes& t) { t.resize(t.size() - 20); }, true},
        {"unknown version", 0x02, {}, false},
        {"month 13", 0x03, setByte(2, 13), false},
        {"header one byte longer", 0x03, [](Bytes& t) { t[8] = static_cast<std::uint8_t>(t[8] + 1); }, false},
        {"header one descriptor shorter", 0x03, [](Bytes& t) { t[8] = static_cast<std::uint8_t>(t[8] - 32); }, false},
        {"no terminator", 0x03, setByte(32 + 4 * 32, ' '), false},
        {"record length without the deletion flag", 0x03, setByte(10, 12 + 6 + 8 + 1), false},
        {"unknown field type", 0x03, setByte(32 + 11, 'Z'), false},
        {"field of no length", 0x03, setByte(32 + 32 + 16, 0), false},
        {"Visual FoxPro without its backlink area", 0x30,
         [](Bytes& t) {
             // Removes the 263 bytes that follow the terminator in a Visual FoxPro header and
             // writes the header length back as 161 over bytes 8 and 9.
             t.erase(t.begin() + 32 + 4 * 32 + 1, t.begin() + 32 + 4 * 32 + 1 + 263);
             t[8] = static_cast<std::uint8_t>((32 + 4 * 32 + 1) & 0xFF);
             t[9] = 0;
         },
         false},
        {"file shorter than its header", 0x03, [](Bytes& t) { t.resize(100); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case changes its own fresh four-record table, so no change carries over into the
        // next case.
        Bytes table = MakeTable(c.Version, SomeFields(), SomeRecords(4));
        if (c.Change)
            c.Change(table);
        EXPECT_EQ(ReadTableLayout(table, table.size()).has_value(), c.IsTable);
    }
}

TEST(TableLayout, PlainFilesAreNoTables)
{
    // An empty file and a lone 0x30, the Visual FoxPro version byte, are both too short to hold a
    // header.
    for (const char* text : {"0123456789 a text that starts with the digit zero\r\n", "\x03 short", "", "\x30"}) {
        const Bytes bytes = Of(text);
        EXPECT_FALSE(ReadTableLayout(bytes, bytes.size()).has_value()) << text;
    }
}

TEST(TableLayout, PlacesFieldsAndFindsVisualFoxProNullFlags)
{
    std::vector<FieldSpec> fields = {{Of("A"), 'C', 5}, {Of("V"), 'V', 10, 0, 0x02}, {Of("_NullFlags"), '0', 1, 0, 0x05}};
    const Bytes table = MakeTable(0x30, fields, {{false, {Text("x", 5), Text("y", 10), Bytes{0}}}});
    const auto layout = ReadTableLayout(table, table.size());
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->VisualFoxPro);
    // 32 + 3 * 32 + 1 + 263 = 392, the 263-byte backlink area included.
    EXPECT_EQ(layout->HeaderLength, 32 + 3 * 32 + 1 + 263);
    // Offsets count the deletion flag: V follows 1 flag byte and the 5 bytes of A.
    EXPECT_EQ(layout->Fields[1].Offset, 6u);
    EXPECT_EQ(layout->NullFlagsField, 2u);
}

TEST(TableLayout, CharacterFieldsPastTwoHundredFiftyFiveBytes)
{
    // 300 = 44 + 1 * 256: the high byte where numbers keep their decimals.
    const Bytes table = MakeTable(0x03, {{Of("LONG"), 'C', 44, 1}, {Of("N"), 'N', 3}}, {});
    Bytes fixed = table;
    // The record length in bytes 10 and 11 is written as 1 + 300 + 3 = 304, so it agrees with a
    // LONG field read as 300 bytes.
    fixed[10] = static_cast<std::uint8_t>((1 + 300 + 3) & 0xFF);
    fixed[11] = static_cast<std::uint8_t>((1 + 300 + 3) >> 8);
    const auto layout = ReadTableLayout(fixed, fixed.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->Fields[0].Length, 300u);
    // 301 is the flag byte plus the 300 bytes of LONG.
    EXPECT_EQ(layout->Fields[1].Offset, 301u);
}
