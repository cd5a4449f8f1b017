/*
 * Tests ReadDocumentText, which decodes an open file into UTF-16 text under a source page. It
 * stops reading once a length limit is crossed, sets TooLarge and calls a warning callback. The
 * Read helper writes the bytes to a temporary file, maps a code page index to a page with
 * PageOfIndex, and counts warnings through an optional pointer.
 */
#include "DocumentText.h"

#include "uCodePage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace zelmora;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

DocumentText Read(const std::vector<std::uint8_t>& bytes, CodePageIndex index, std::size_t maxLength = MaxTextLength,
                  int* warnings = nullptr)
{
    TempDir dir;
    WriteBytes(dir / "doc", bytes);
    FileHandle file = OpenForReading((dir / "doc").string());
    EXPECT_TRUE(file.IsOpen());
    // The callback increments the counter only when one was passed in, so the tests that ignore
    // warnings can pass nothing.
    return ReadDocumentText(file, PageOfIndex(index), maxLength, [warnings] {
        if (warnings)
            ++*warnings;
    });
}

} // namespace

TEST(DocumentText, ZeroBytesShowAsSpacesAfterConversion)
{
    // A zero byte is a space everywhere but under ADOS (0xFD, shown as U+200E)
    // and APTEC (converted to a space by its table).
    const std::vector<std::uint8_t> bytes = {0x00, 'a', 0x00};
    struct Case {
        CodePageIndex Index;
        std::u16string Text;
    };
    for (const Case& c : {Case{0, u" a "}, Case{1, u" a "}, Case{3, u"\u200Ea\u200E"}, Case{5, u" a "}})
        EXPECT_EQ(Read(bytes, c.Index).Text, c.Text) << c.Index;
}

TEST(DocumentText, OneCharacterPerByteAcrossChunkBoundaries)
{
    // The sizes are exactly one chunk, one byte over a chunk, and three short of two chunks. A
    // marked byte also sits at the last position of the first chunk, so any byte dropped or
    // shifted at the chunk seam moves the marked characters.
    for (std::size_t size : {ChunkSize, ChunkSize + 1, 2 * ChunkSize - 3}) {
        std::vector<std::uint8_t> bytes(size, 0xE0);   // NAFITHA E0 -> CA (U+062A)
        bytes.front() = 0xF4;                          // -> DF (U+0643)
        bytes.back() = 0xF4;
        bytes[ChunkSize - 1] = 0xF4;
        const DocumentText doc = Read(bytes, 1);
        ASSERT_EQ(doc.Text.size(), size);
        EXPECT_EQ(doc.Text.front(), u'\u0643');
        EXPECT_EQ(doc.Text[ChunkSize - 1], u'\u0643');
        EXPECT_EQ(doc.Text.back(), u'\u0643');
        EXPECT_EQ(doc.Text[1], u'\u062A');
        EXPECT_FALSE(doc.TooLarge);
    }
    // An empty file gives empty text.
    EXPECT_TRUE(Read({}, 1).Text.empty());
}

TEST(DocumentText, StopsAfterTheChunkThatCrossesTheLimitAndWarnsOnce)
{
    // A small limit stands in for the view's: exactly the limit is accepted.
    const std::size_t limit = 2 * ChunkSize;
    int warnings = 0;
    // A file of exactly 2 * ChunkSize with the limit set to that same value is read whole, with no
    // warning.
    DocumentText doc = Read(std::vector<std::uint8_t>(limit, 'x'), 0, limit, &warnings);
    EXPECT_EQ(doc.Text.size(), limit);
    EXPECT_FALSE(doc.TooLarge);
    EXPECT_EQ(warnings, 0);

    // With five chunks and a limit of 2 * ChunkSize + 1, the third chunk is the first to cross the
    // limit. Reading stops after it, giving 3 * ChunkSize characters, TooLarge, and one warning
    // rather than one per extra chunk.
    doc = Read(std::vector<std::uint8_t>(5 * ChunkSize, 'x'), 0, limit + 1, &warnings);
    EXPECT_EQ(doc.Text.size(), 3 * ChunkSize);
    EXPECT_TRUE(doc.TooLarge);
    EXPECT_EQ(warnings, 1);
}
