/*
 * Tests SaveConvertedCopy on real files in a temporary folder. The cases check that the whole
 * source is converted across a chunk boundary, that an empty source path gives an empty copy, and
 * that a destination reaching the source by any name is refused as SameFile. They also check that
 * each failure leaves an existing destination as it was, with no leftover file. Failures are
 * forced either by real file system states or by faults injected with SetFileFaultsForTesting
 * around a single call.
 */
#include "ConvertedCopy.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

using namespace zelmora;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

// Returns a filled table for a page index, starting from a zeroed table so BuildCodePageTable sees
// no leftover entries.
CodePageTable Table(CodePageIndex index)
{
    CodePageTable table{};
    BuildCodePageTable(index, table);
    return table;
}

// Counts every entry in the folder, so a stray temporary file or an extra copy shows up as a
// higher count.
std::size_t EntriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace

TEST(ConvertedCopy, WritesTheConvertedBytesOfTheWholeFile)
{
    TempDir dir;
    // ChunkSize + 1 bytes puts the last byte in a second chunk. Under page 1 the 0xF4 at each end
    // must become 0xDF and each 0x41 stays 0x41.
    std::vector<std::uint8_t> source(ChunkSize + 1, 0x41);
    source.front() = 0xF4;
    source.back() = 0xF4;
    WriteBytes(dir / "a.txt", source);
    ASSERT_TRUE(SaveConvertedCopy((dir / "a.txt").string(), (dir / "w_a.txt").string(), Table(1), true).Ok());
    std::vector<std::uint8_t> expected = source;
    expected.front() = 0xDF;
    expected.back() = 0xDF;
    EXPECT_EQ(ReadBytes(dir / "w_a.txt"), expected);

    // Under WINDOWS the copy equals the source.
    ASSERT_TRUE(SaveConvertedCopy((dir / "a.txt").string(), (dir / "w_a.txt").string(), Table(0), false).Ok());
    EXPECT_EQ(ReadBytes(dir / "w_a.txt"), source);
}

TEST(ConvertedCopy, NoCurrentFileGivesAnEmptyCopy)
{
    TempDir dir;
    // An empty source path is not an error; the copy is created with zero bytes.
    ASSERT_TRUE(SaveConvertedCopy("", (dir / "w_").string(), Table(1), true).Ok());
    EXPECT_TRUE(ReadBytes(dir / "w_").empty());
}

TEST(ConvertedCopy, TheSourceItselfIsNeverTheDestination)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = {0xF4, 0xE0, 0xAB, 0xAC};
    WriteBytes(dir / "a.txt", bytes);
    std::filesystem::create_hard_link(dir / "a.txt", dir / "hard.txt");
    std::filesystem::create_symlink(dir / "a.txt", dir / "soft.txt");
    // The file itself, a hard link and a symbolic link all reach the same file, so each must be
    // refused and leave the source bytes as they were.
    for (const char* dest : {"a.txt", "hard.txt", "soft.txt"}) {
        EXPECT_EQ(SaveConvertedCopy((dir / "a.txt").string(), (dir / dest).string(), Table(1), true).Result,
                  CopyOutcome::Status::SameFile)
            << dest;
        EXPECT_EQ(ReadBytes(dir / "a.txt"), bytes) << dest;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft.txt"));
    // Only a.txt, hard.txt and soft.txt exist, so no copy or temporary file was written.
    EXPECT_EQ(EntriesIn(dir.path()), 3u);
}

TEST(ConvertedCopy, FailuresLeaveNoFileAndKeepAnExistingDestination)
{
    TempDir dir;
    // Three chunks, so a fault set after ChunkSize bytes fails partway through the copy.
    WriteBytes(dir / "a.txt", std::vector<std::uint8_t>(3 * ChunkSize, 0xF4));
    WriteBytes(dir / "old.txt", {'o', 'l', 'd'});
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);   // no reader: opening it to write would wait
    struct Case {
        const char* Name;
        std::string Source, Dest;
        FileFaults Faults;
        CopyOutcome::Status Expected;
    };
    const Case cases[] = {
        {"missing source", (dir / "gone.txt").string(), (dir / "old.txt").string(), {}, CopyOutcome::Status::SourceFailed},
        {"folder as source", dir.path().string(), (dir / "old.txt").string(), {}, CopyOutcome::Status::SourceFailed},
        {"refused create", (dir / "a.txt").string(), (dir / "old.txt").string(), {EACCES, 0, 0}, CopyOutcome::Status::DestFailed},
        {"disk full midway", (dir / "a.txt").string(), (dir / "old.txt").string(), {0, ENOSPC, ChunkSize}, CopyOutcome::Status::DestFailed},
        {"folder missing", (dir / "a.txt").string(), (dir / "no" / "x.txt").string(), {}, CopyOutcome::Status::DestFailed},
        {"destination is a folder", (dir / "a.txt").string(), dir.path().string(), {}, CopyOutcome::Status::DestFailed},
        {"destination is a FIFO", (dir / "a.txt").string(), (dir / "pipe").string(), {}, CopyOutcome::Status::DestFailed},
    };
    for (const Case& c : cases) {
        // The fault is set only around this one call and cleared right after, so later cases and
        // table building run without it.
        SetFileFaultsForTesting(c.Faults);
        const CopyOutcome outcome = SaveConvertedCopy(c.Source, c.Dest, Table(1), true);
        SetFileFaultsForTesting({});
        EXPECT_EQ(outcome.Result, c.Expected) << c.Name;
        EXPECT_NE(outcome.Error.Errno, 0) << c.Name;
        EXPECT_EQ(ReadBytes(dir / "old.txt"), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << c.Name;
        // The three entries are a.txt, old.txt and pipe. Any fourth entry would be a partial or
        // temporary file left behind by the failure.
        EXPECT_EQ(EntriesIn(dir.path()), 3u) << c.Name << ": no temporary file left";
    }
}
