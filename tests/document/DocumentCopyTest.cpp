/*
 * Tests conversion of whole files into Windows-1256. ConvertStream reads a FileHandle, passes the
 * bytes through a Transcoder and writes them to a FileSink over an OutputFile, which is read back
 * only after Commit. SaveDocumentCopy does the same job given a source path and a destination
 * path. Expected output is built in memory by running ConvertBytes over the same bytes. Injected
 * faults are set through SetFileFaultsForTesting just before the call under test and cleared right
 * after it, before any expectation is checked.
 */
#include "DocumentCopy.h"
#include "uCodePage.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

using namespace zelmora;
using zelmora::testing::Pattern;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

// Runs one file through ConvertStream with Cp1256 as the target and returns what reached disk. The
// expectations check that both files opened, that the outcome is Ok, that it reports as many bytes
// as the source held, and that Commit succeeds before the output is read.
std::vector<std::uint8_t> ConvertedCopy(const std::vector<std::uint8_t>& source, CodePageIndex index)
{
    TempDir dir;
    WriteBytes(dir / "in", source);
    FileHandle in = OpenForReading((dir / "in").string());
    OutputFile out = OutputFile::Create((dir / "out").string());
    EXPECT_TRUE(in.IsOpen() && out.IsOpen());
    // The index is cast straight to a SourcePage, so the same number picks both the page here and
    // the table the caller builds its expectation from.
    Transcoder transcoder(static_cast<SourcePage>(index), TargetEncoding::Cp1256);
    FileSink sink(out.Handle());
    const StreamOutcome result = ConvertStream(in, transcoder, sink);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.Bytes, source.size());
    EXPECT_TRUE(out.Commit());
    return ReadBytes(dir / "out");
}

// Counts only the entries directly in the folder, without recursing. The failure tests use it to
// show that nothing was left beside the files they created.
std::size_t EntriesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace

TEST(ConvertStream, ConvertsWholeFilesAcrossBlockBoundaries)
{
    // The sizes straddle BlockSize: empty, one byte, one short of a block, exactly a block, one
    // past a block, and three blocks plus 17. A tail lost or doubled at any block boundary
    // therefore shows up as a mismatch.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, BlockSize - 1, BlockSize, BlockSize + 1, 3 * BlockSize + 17}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> source = Pattern(size);
        for (CodePageIndex index : {0, 1, 3, 5}) {
            std::vector<std::uint8_t> expected = source;
            CodePageTable table{};
            BuildCodePageTable(index, table);
            // Index 0 expects the source unchanged, so ConvertBytes is skipped for it even though
            // its table is still built.
            if (index != 0)
                ConvertBytes(table, expected.data(), static_cast<std::int32_t>(expected.size()));
            EXPECT_EQ(ConvertedCopy(source, index), expected) << index;
        }
    }
}

TEST(ConvertStream, APrefixAlreadyReadIsConvertedFirst)
{
    TempDir dir;
    // The prefix is BlockSize + 2 bytes, which leaves 3 bytes unread in the file. The output must
    // be the prefix followed by those 3 bytes, so dropping or reordering either part breaks the
    // match.
    const std::vector<std::uint8_t> source = Pattern(BlockSize + 5);
    WriteBytes(dir / "in", source);
    FileHandle in = OpenForReading((dir / "in").string());
    std::vector<std::uint8_t> prefix(BlockSize + 2);
    ASSERT_EQ(ReadFull(in, prefix.data(), prefix.size()), static_cast<std::int64_t>(prefix.size()));
    OutputFile out = OutputFile::Create((dir / "out").string());
    // Under Windows the copy equals the source, so only order and completeness are being checked
    // here.
    Transcoder transcoder(SourcePage::Windows, TargetEncoding::Cp1256);
    FileSink sink(out.Handle());
    EXPECT_TRUE(ConvertStream(in, transcoder, sink, prefix).Ok());
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadBytes(dir / "out"), source);
}

TEST(ConvertStream, AFullDiskIsAWriteFailure)
{
    TempDir dir;
    WriteBytes(dir / "in", Pattern(3 * BlockSize));
    FileHandle in = OpenForReading((dir / "in").string());
    OutputFile out = OutputFile::Create((dir / "out").string());
    // The second fault field carries ENOSPC, and the source is three blocks long, so writing
    // cannot finish before the fault applies.
    SetFileFaultsForTesting({0, ENOSPC, BlockSize});
    Transcoder transcoder(SourcePage::Windows, TargetEncoding::Cp1256);
    FileSink sink(out.Handle());
    const StreamOutcome result = ConvertStream(in, transcoder, sink);
    SetFileFaultsForTesting({});
    EXPECT_EQ(result.Failed, StreamOutcome::Failure::Write);
    EXPECT_EQ(result.Error.Errno, ENOSPC);
}

TEST(DocumentCopy, WritesTheConvertedBytesOfTheWholeFile)
{
    TempDir dir;
    // The source is ChunkSize + 1 bytes of 0x41, which NAFITHA leaves alone, with 0xF4 at both
    // ends. The two chunks therefore each hold one byte that changes; under the run ED-F4>D8-DF,
    // 0xF4 becomes 0xD8 + 7 = 0xDF.
    std::vector<std::uint8_t> source(ChunkSize + 1, 0x41);
    source.front() = 0xF4;
    source.back() = 0xF4;
    WriteBytes(dir / "a.txt", source);
    ASSERT_TRUE(SaveDocumentCopy((dir / "a.txt").string(), (dir / "w_a.txt").string(), SourcePage::Nafitha).Copy.Ok());
    std::vector<std::uint8_t> expected = source;
    expected.front() = 0xDF;
    expected.back() = 0xDF;
    EXPECT_EQ(ReadBytes(dir / "w_a.txt"), expected);

    // Under WINDOWS the copy equals the source.
    ASSERT_TRUE(SaveDocumentCopy((dir / "a.txt").string(), (dir / "w_a.txt").string(), SourcePage::Windows).Copy.Ok());
    EXPECT_EQ(ReadBytes(dir / "w_a.txt"), source);
}

TEST(DocumentCopy, NoCurrentFileGivesAnEmptyCopy)
{
    TempDir dir;
    // An empty source path is taken as having no current file: the call still succeeds and writes
    // an empty destination.
    ASSERT_TRUE(SaveDocumentCopy("", (dir / "w_").string(), SourcePage::Nafitha).Copy.Ok());
    EXPECT_TRUE(ReadBytes(dir / "w_").empty());
}

TEST(DocumentCopy, TheSourceItselfIsNeverTheDestination)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes = {0xF4, 0xE0, 0xAB, 0xAC};
    WriteBytes(dir / "a.txt", bytes);
    // The hard link and the symlink reach the same file under other names, so the same-file check
    // cannot be a plain comparison of path strings.
    std::filesystem::create_hard_link(dir / "a.txt", dir / "hard.txt");
    std::filesystem::create_symlink(dir / "a.txt", dir / "soft.txt");
    for (const char* dest : {"a.txt", "hard.txt", "soft.txt"}) {
        EXPECT_EQ(SaveDocumentCopy((dir / "a.txt").string(), (dir / dest).string(), SourcePage::Nafitha).Copy.Result,
                  CopyOutcome::Status::SameFile)
            << dest;
        // After each refused call the source must still hold its four bytes.
        EXPECT_EQ(ReadBytes(dir / "a.txt"), bytes) << dest;
    }
    // The symlink must not be replaced by a regular file, and the folder must hold only a.txt,
    // hard.txt and soft.txt.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "soft.txt"));
    EXPECT_EQ(EntriesIn(dir.path()), 3u);
}

TEST(DocumentCopy, FailuresLeaveNoFileAndKeepAnExistingDestination)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", std::vector<std::uint8_t>(3 * ChunkSize, 0xF4));
    WriteBytes(dir / "old.txt", {'o', 'l', 'd'});
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);   // no reader: opening it to write would wait
    struct Case {
        const char* Name;
        std::string Source, Dest;
        FileFaults Faults;
        CopyOutcome::Status Expected;
    };
    // Two cases fail on the source side and the rest on the destination side. In the fault lists,
    // EACCES in the first field goes with the refused create and ENOSPC in the second field goes
    // with the disk filling midway through a 3 * ChunkSize source.
    const Case cases[] = {
        {"missing source", (dir / "gone.txt").string(), (dir / "old.txt").string(), {}, CopyOutcome::Status::SourceFailed},
        {"folder as source", dir.path().string(), (dir / "old.txt").string(), {}, CopyOutcome::Status::SourceFailed},
        {"refused create", (dir / "a.txt").string(), (dir / "old.txt").string(), {EACCES, 0, 0}, CopyOutcome::Status::DestFailed},
        {"disk full midway", (dir / "a.txt").string(), (dir / "old.txt").string(), {0, ENOSPC, ChunkSize}, CopyOutcome::Status::DestFailed},
        {"folder missing", (dir / "a.txt").string(), (dir / "no" / "x.txt").string(), {}, CopyOutcome::Status::DestFailed},
        {"destination is a folder", (dir / "a.txt").string(), dir.path().string(), {}, CopyOutcome::Status::DestFailed},
        {"destination is a FIFO", (dir / "a.txt").string(), (dir / "pipe").string(), {}, CopyOutcome::Status::DestFailed},
    };
    // Every case must report a nonzero errno, leave old.txt holding "old", and leave exactly
    // a.txt, old.txt and pipe in the folder. So a failed copy neither truncates an existing
    // destination nor leaves a temporary file behind.
    for (const Case& c : cases) {
        SetFileFaultsForTesting(c.Faults);
        const CopyOutcome outcome = SaveDocumentCopy(c.Source, c.Dest, SourcePage::Nafitha).Copy;
        SetFileFaultsForTesting({});
        EXPECT_EQ(outcome.Result, c.Expected) << c.Name;
        EXPECT_NE(outcome.Error.Errno, 0) << c.Name;
        EXPECT_EQ(ReadBytes(dir / "old.txt"), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << c.Name;
        EXPECT_EQ(EntriesIn(dir.path()), 3u) << c.Name << ": no temporary file left";
    }
}
