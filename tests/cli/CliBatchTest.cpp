// zelmora-convert --beside and -d: one copy per input, and the failure of
// one input never stops the others.

#include "CliRunner.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zelmora::clitest;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

// --beside writes each copy into its input's own folder under the input's name with a w_ prefix.
// Nothing goes to standard output, and the input keeps its bytes.
TEST(CliBatch, BesideWritesEachCopyNextToItsFile)
{
    TempDir dir;
    fs::create_directory(dir / "sub");
    WriteBytes(dir / "a.txt", NafithaWord);
    WriteBytes(dir / "sub" / "b.dbf", {0xA5, 0xA6});
    WriteBytes(dir / "w_a.txt", RandomBytes(50));   // an older copy is replaced

    // Both inputs are converted in one run, each beside itself, including one in a subfolder.
    const CliRun run = RunCli({"-f", "NAFITHA", "--beside", (dir / "a.txt").string(), (dir / "sub" / "b.dbf").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadBytes(dir / "w_a.txt"), WindowsWord);
    EXPECT_EQ(ReadBytes(dir / "sub" / "w_b.dbf"), (std::vector<std::uint8_t>{0xC1, 0xC2}));
    EXPECT_EQ(ReadBytes(dir / "a.txt"), NafithaWord);
    // Only these names remain, so nothing temporary is left next to the inputs.
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"a.txt", "sub", "w_a.txt"}));
    EXPECT_EQ(FilesIn(dir / "sub"), (std::vector<std::string>{"b.dbf", "w_b.dbf"}));
}

TEST(CliBatch, OutputDirTakesEachCopyUnderItsOwnName)
{
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteBytes(dir / "a.txt", NafithaWord);
    WriteBytes(dir / "b.txt", {0xF4});
    // -f takes the code page's number as well as its name; 1 is the second entry of --list. -t
    // utf-8 turns each copy into UTF-8.
    const CliRun run = RunCli({"-f", "1", "-t", "utf-8", "-d", (dir / "out").string(), (dir / "a.txt").string(),
                               (dir / "b.txt").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // With -d each copy keeps its input's plain name, with no prefix.
    EXPECT_EQ(AsString(ReadBytes(dir / "out" / "a.txt")), Utf8Word);
    EXPECT_EQ(AsString(ReadBytes(dir / "out" / "b.txt")), "\u0643");
}

// Each failing input gets one line naming it and the reason; the others are
// converted and the exit status is 1.
TEST(CliBatch, FailuresAreReportedAndTheOtherFilesStillConverted)
{
    TempDir dir;
    fs::create_directory(dir / "out");
    fs::create_directory(dir / "folder");
    WriteBytes(dir / "good1.txt", NafithaWord);
    WriteBytes(dir / "good2.txt", NafithaWord);
    WriteBytes(dir / "blocked.txt", NafithaWord);
    WriteBytes(dir / "full.txt", NafithaWord);
    // The folders and link are made before the run, so the failures happen while copies are
    // created, not while inputs are opened.
    fs::create_directory(dir / "out" / "blocked.txt");              // a folder where the copy should go
    fs::create_symlink("/dev/full", dir / "out" / "full.txt");      // a link to a device where the copy should go
    const auto missing = (dir / "missing.txt").string();

    const CliRun run = RunCli({"-f", "NAFITHA", "-d", (dir / "out").string(), (dir / "good1.txt").string(), missing,
                               (dir / "folder").string(), (dir / "blocked.txt").string(), (dir / "full.txt").string(),
                               (dir / "good2.txt").string()});
    // Any failure makes the exit status 1, even when other copies were written.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(ReadBytes(dir / "out" / "good1.txt"), WindowsWord);
    EXPECT_EQ(ReadBytes(dir / "out" / "good2.txt"), WindowsWord);

    const std::string out = (dir / "out").string();
    // The reports follow the order of the inputs, one per line, each starting with the program
    // name and the path concerned.
    const std::string expected = "zelmora-convert: " + missing + ": cannot open: no such file or folder\n"
                                 "zelmora-convert: " + (dir / "folder").string() + ": cannot open: is a folder\n"
                                 "zelmora-convert: " + out + "/blocked.txt: cannot create: is a folder\n"
                                 "zelmora-convert: " + out + "/full.txt: cannot create: refused: it is a symbolic link, and a name "
                                   "this program makes is never written through one\n";
    EXPECT_EQ(run.Err, expected);
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"blocked.txt", "full.txt", "good1.txt", "good2.txt"}))
        << "no temporary file is left behind";
}

// The second input with a name already used in the output folder is refused. The first input's
// copy stays, and the exit status is 1.
TEST(CliBatch, TwoInputsOfOneNameNeverOverwriteEachOthersCopy)
{
    TempDir dir;
    fs::create_directories(dir / "x");
    fs::create_directories(dir / "y");
    fs::create_directories(dir / "out");
    WriteBytes(dir / "x" / "same.txt", {0xA5});
    WriteBytes(dir / "y" / "same.txt", {0xA6});
    const CliRun run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "x" / "same.txt").string(),
                               (dir / "y" / "same.txt").string()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(ReadBytes(dir / "out" / "same.txt"), (std::vector<std::uint8_t>{0xC1}));
    // The refusal names both the refused input and the input whose copy already holds the name.
    EXPECT_NE(run.Err.find((dir / "y" / "same.txt").string() + ": refused:"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("already holds the copy of " + (dir / "x" / "same.txt").string()), std::string::npos);
}
