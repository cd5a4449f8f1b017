// --detect's records cannot be forged by a file's name: names are escaped
// as on standard error, or with -z written as they are in records that end
// with NUL.

#include "CliRunner.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelmora::clitest;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

// Cuts text into the records that each end with `end`, dropping the separators. For example,
// "a\nb\n" split on '\n' gives {"a", "b"}, and start finishes at 4, which equals the size. A
// trailing piece with no separator is not returned, and the check below fails.
std::vector<std::string> Split(const std::string& text, char end)
{
    std::vector<std::string> records;
    std::size_t start = 0;
    // Each later search starts just past the separator that was last found. A record can therefore
    // be empty when two separators sit side by side.
    for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
        records.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    EXPECT_EQ(start, text.size()) << "the last record is ended too";
    return records;
}

} // namespace

TEST(CliDetectNames, NamesAreEscapedOrEndedWithNul)
{
    TempDir dir;
    const struct {
        std::string Raw;
        std::string Shown;
    } names[] = {
        {"new\nWINDOWS\t1.00\tforged.txt", "new\\nWINDOWS\\t1.00\\tforged.txt"},
        {"tab\there.txt", "tab\\there.txt"},
        {"esc\x1b[2J.txt", "esc\\x1b[2J.txt"},
    };
    std::vector<std::string> args = {"--detect"};
    for (const auto& name : names) {
        // Each file holds NafithaWord, so --detect has text to report for every name.
        WriteBytes(dir / name.Raw, NafithaWord);
        args.push_back((dir / name.Raw).string());
    }

    CliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // A raw newline in the first name would break it into two records and give four in all. A
    // count of three shows that the newline was escaped.
    std::vector<std::string> records = Split(run.Out, '\n');
    ASSERT_EQ(records.size(), 3u) << run.Out;
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(records[i].ends_with("\t" + dir.path().string() + "/" + names[i].Shown)) << records[i];

    for (const char* null : {"-z", "--null"}) {
        SCOPED_TRACE(null);
        // The option goes right after --detect and is erased after the run. This leaves args as it
        // was for the second spelling of the option.
        args.insert(args.begin() + 1, null);
        run = RunCli(args);
        args.erase(args.begin() + 1);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // With -z each record ends with NUL rather than a newline, so the split is on '\0'.
        records = Split(run.Out, '\0');
        ASSERT_EQ(records.size(), 3u);
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The page, the confidence, then the name as it is, up to the NUL.
            const std::size_t second = records[i].find('\t', records[i].find('\t') + 1);
            EXPECT_EQ(records[i].substr(second + 1), (dir / names[i].Raw).string());
        }
    }

    // -z without --detect is a usage error, with exit status 2.
    run = RunCli({"-f", "1", "-z", (dir / names[1].Raw).string()});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Err.starts_with("zelmora-convert: -z/--null ends each --detect record with NUL")) << run.Err;
}
