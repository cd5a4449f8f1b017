#include "ByteConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace zelmora;

namespace {

std::vector<std::uint8_t> ThroughTable(const CodePageTable& table, std::vector<std::uint8_t> bytes)
{
    ConvertBytes(table, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

using VectorCode = ByteConverter::VectorCode;

// Restores the widest vector code after a test that limited it.
struct VectorCodeGuard {
    explicit VectorCodeGuard(VectorCode most) { ByteConverter::LimitVectorCodeForTesting(most); }
    ~VectorCodeGuard() { ByteConverter::LimitVectorCodeForTesting(VectorCode::Avx512); }
};

} // namespace

// Each vector code and the plain loop, on every code page, on lengths around
// the vector widths and at every misalignment, in place and from one buffer
// into another: the same bytes as ConvertBytes.
TEST(ByteConverter, AgreesWithTheTableForEveryCodePageLengthAndOffset)
{
    std::mt19937 random(20480);
    std::vector<std::uint8_t> source(4096 + 200);
    for (auto& b : source)
        b = static_cast<std::uint8_t>(random());
    for (std::size_t b = 0; b < 256; ++b)
        source[b] = static_cast<std::uint8_t>(b);   // every byte value at least once

    for (const VectorCode vector : {VectorCode::Avx512, VectorCode::Avx2, VectorCode::None}) {
        VectorCodeGuard guard(vector);
        for (CodePageIndex index = -1; index <= 8; ++index) {
            CodePageTable table{};
            BuildCodePageTable(index, table);
            const ByteConverter converter(table);
            EXPECT_EQ(converter.IsIdentity(), index < 1 || index > 7);
            for (std::size_t offset : {0, 1, 7, 31}) {
                for (std::size_t length : {0, 1, 31, 32, 63, 64, 65, 127, 129, 4096}) {
                    SCOPED_TRACE(::testing::Message() << "vector " << static_cast<int>(vector) << " code page " << index
                                                    << " offset " << offset << " length " << length);
                    std::vector<std::uint8_t> buffer = source;
                    std::vector<std::uint8_t> expected = source;
                    ConvertBytes(table, expected.data() + offset, static_cast<std::int32_t>(length));
                    converter.Convert(buffer.data() + offset, length);
                    ASSERT_EQ(buffer, expected);   // bytes outside the range are untouched too
                    std::vector<std::uint8_t> copy(source.size(), 0xA5);
                    converter.Convert(source.data() + offset, copy.data() + 3, length);
                    ASSERT_TRUE(std::equal(copy.begin() + 3, copy.begin() + 3 + static_cast<std::ptrdiff_t>(length),
                                           expected.begin() + static_cast<std::ptrdiff_t>(offset)));
                    ASSERT_EQ(copy[2], 0xA5);
                    ASSERT_EQ(copy[3 + length], 0xA5);   // nothing written past the end
                }
            }
        }
    }
}

TEST(ByteConverter, WorkedExampleAndNoChainingAcrossAVectorOfBytes)
{
    CodePageTable nafitha{};
    BuildCodePageTable(1, nafitha);
    const ByteConverter converter(nafitha);
    // 64 bytes so the vector loop takes them: the word, then A8 C4 repeated.
    std::vector<std::uint8_t> bytes = {0xF4, 0xE0, 0xAB, 0xAC, 0x20, 0x31};
    while (bytes.size() < 64) {
        bytes.push_back(0xA8);
        bytes.push_back(0xC4);
    }
    std::vector<std::uint8_t> converted = bytes;
    converter.Convert(converted.data(), converted.size());
    EXPECT_EQ(std::vector<std::uint8_t>(converted.begin(), converted.begin() + 8),
              (std::vector<std::uint8_t>{0xDF, 0xCA, 0xC7, 0xC8, 0x20, 0x31, 0xC4, 0x2D}));
    EXPECT_EQ(converted, ThroughTable(nafitha, bytes));
}

TEST(ByteConverter, AnyMapWithEveryRowChanged)
{
    ByteMap reversed{};
    for (std::size_t b = 0; b < 256; ++b)
        reversed[b] = static_cast<std::uint8_t>(255 - b);
    const ByteConverter converter(reversed);
    std::vector<std::uint8_t> bytes(512);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37);
    std::vector<std::uint8_t> expected = bytes;
    ConvertBytes(reversed, expected.data(), expected.size());
    converter.Convert(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, expected);
}

// Only the bytes the mask selects convert, in both forms, around the vector
// width; the others keep their values even where the map would change them.
TEST(ByteConverter, MaskedConversionTouchesOnlyTheSelectedBytes)
{
    std::mt19937 random(1256);
    std::vector<std::uint8_t> source(1000);
    std::vector<std::uint8_t> mask(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<std::uint8_t>(random());
        mask[i] = (i / 3 + random() % 2) % 2 ? 0xFF : 0x00;
    }
    CodePageTable table{};
    BuildCodePageTable(1, table);
    const ByteConverter converter(table);
    for (const VectorCode vector : {VectorCode::Avx512, VectorCode::Avx2, VectorCode::None}) {
        VectorCodeGuard guard(vector);
        for (std::size_t length : {0, 5, 63, 64, 65, 130, 1000}) {
            SCOPED_TRACE(::testing::Message() << "vector " << static_cast<int>(vector) << " length " << length);
            std::vector<std::uint8_t> buffer = source;
            converter.ConvertMasked(buffer.data(), mask.data(), length);
            std::vector<std::uint8_t> expected = source;
            for (std::size_t i = 0; i < length; ++i)
                expected[i] = mask[i] ? converter.Map()[source[i]] : source[i];
            ASSERT_EQ(buffer, expected);
        }
    }
}
