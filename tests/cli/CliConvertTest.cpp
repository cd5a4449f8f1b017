// zelmora-convert end to end: what it writes for what it reads, through
// standard input and output, files, FIFOs and both output encodings.

#include "CliRunner.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelmora::clitest;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace {

// One row of the table: the code page as typed, the bytes fed in and the bytes expected on
// standard output.
struct WorkedExample {
    const char* CodePage;   // as typed on the command line
    std::vector<std::uint8_t> Source;
    std::vector<std::uint8_t> Converted;
};

// Names are matched in any letter case, and numbers pick the same code pages. In the rows for
// WINDOWS and 0, the output equals the input.
const WorkedExample WorkedExamples[] = {
    {"NAFITHA", NafithaWord, WindowsWord},
    {"nafitha", NafithaWord, WindowsWord},
    {"NaFiThA", NafithaWord, WindowsWord},
    {"1", NafithaWord, WindowsWord},
    {"IBM", {0xE3, 0xAA, 0xA8, 0xA9}, {0xDF, 0xCA, 0xC7, 0xC8}},
    {"4", {0xE3, 0xAA, 0x98, 0xA9}, {0xDF, 0xCA, 0xC7, 0xC8}},
    {"aword", {0xEE, 0xD9, 0xD1, 0xD6}, {0xDF, 0xCA, 0xC7, 0xC8}},
    {"ADOS", {0xDF, 0xCA, 0xC7, 0xC8, 0x00}, {0xF3, 0xE0, 0xAB, 0xAC, 0xFD}},
    {"WINDOWS", NafithaWord, NafithaWord},
    {"0", {0x00, 0xFF, 0x0D, 0x0A}, {0x00, 0xFF, 0x0D, 0x0A}},
};

} // namespace

TEST(CliConvert, WorkedExamplesThroughStandardInputAndOutput)
{
    for (const WorkedExample& example : WorkedExamples) {
        SCOPED_TRACE(example.CodePage);
        // With only -f given, input comes from standard input and the converted bytes go to
        // standard output.
        const CliRun run = RunCli({"-f", example.CodePage}, InputText(AsString(example.Source)));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // A successful run writes nothing to standard error.
        EXPECT_EQ(run.Out, AsString(example.Converted));
        EXPECT_EQ(run.Err, "");
    }
}

TEST(CliConvert, Utf8OutputDecodesTheConvertedBytesAsWindows1256)
{
    // Each spelling of UTF-8 gives the same UTF-8 text.
    for (const char* to : {"utf-8", "UTF-8", "utf8"}) {
        SCOPED_TRACE(to);
        const CliRun run = RunCli({"-f", "NAFITHA", "-t", to}, InputText(AsString(NafithaWord)));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, Utf8Word);
    }
    // The Windows-1256 names give the same bytes as when no -t is given at all.
    for (const char* to : {"cp1256", "windows-1256", "Windows-1256"}) {
        SCOPED_TRACE(to);
        EXPECT_EQ(RunCli({"-f", "NAFITHA", "-t", to}, InputText(AsString(NafithaWord))).Out, AsString(WindowsWord));
    }
}

// More read blocks than the writer holds at once, an odd size, every byte
// value: each code page, both encodings, against the core's table form.
TEST(CliConvert, LargeFilesMatchTheTableForEveryCodePage)
{
    TempDir dir;
    // 9 << 17 is 1179648, and adding 12345 gives 1191993 bytes.
    const std::vector<std::uint8_t> source = RandomBytes((9 << 17) + 12345);   // over nine read blocks
    WriteBytes(dir / "in.bin", source);
    // Indexes 0 to 7 are the first eight entries of --list.
    for (zelmora::CodePageIndex index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        const std::vector<std::uint8_t> expected = ThroughTable(index, source);
        const std::string out = (dir / "out.bin").string();
        CliRun run = RunCli({"-f", std::to_string(index), "-o", out, (dir / "in.bin").string()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        // EXPECT_TRUE on == reports only the failed expression, not the megabyte-sized vectors.
        EXPECT_TRUE(ReadBytes(out) == expected);

        run = RunCli({"-f", std::to_string(index), "-t", "utf-8", (dir / "in.bin").string()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_TRUE(run.Out == AsUtf8(expected));
    }
    EXPECT_EQ(ReadBytes(dir / "in.bin"), source) << "the input is never modified";
}

TEST(CliConvert, SeveralInputsAreJoinedInOrderWithDashForStandardInput)
{
    TempDir dir;
    WriteBytes(dir / "a", {0xA5});
    WriteBytes(dir / "b", {0xA6, 0x0A});
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    const std::string expected = "\xC1\xCA\xC2\x0A";   // a, standard input (E0), b

    // Inputs are joined in command-line order, and "-" puts standard input at its place among
    // them.
    CliRun run = RunCli({"-f", "NAFITHA", a, "-", b}, InputText("\xE0"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);

    // The same into one file with -o.
    run = RunCli({"-f", "NAFITHA", "-o", (dir / "joined").string(), a, "-", b}, InputText("\xE0"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(AsString(ReadBytes(dir / "joined")), expected);

    run = RunCli({"-f", "NAFITHA", "-o", "-", a, "-", b}, InputText("\xE0"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, expected) << "-o - is standard output";

    // "--" ends the options: a file named like one is read.
    WriteBytes(dir / "-f", {0xA7});
    // After "--", the file named -f is read first and standard input second, giving two bytes in
    // that order.
    run = RunCli({"-f", "1", "--", (dir / "-f").string(), "-"}, InputText("\xA8"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "\xC3\xC4");
}

// The old 100000-byte output is gone completely, and the folder holds only in and out.
TEST(CliConvert, OutputFileReplacesAnOldOneWholeAndKeepsNoTempFile)
{
    TempDir dir;
    WriteBytes(dir / "in", NafithaWord);
    WriteBytes(dir / "out", RandomBytes(100000));
    const CliRun run = RunCli({"-f", "NAFITHA", "-o", (dir / "out").string(), (dir / "in").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir / "out"), WindowsWord);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in", "out"}));

    // An output named through a symbolic link: the file it names gets the
    // copy, and the link stays.
    WriteBytes(dir / "real", RandomBytes(10));
    std::filesystem::create_symlink(dir / "real", dir / "link");
    const CliRun linked = RunCli({"-f", "NAFITHA", "-o", (dir / "link").string(), (dir / "in").string()});
    EXPECT_EQ(linked.ExitCode, 0) << linked.Err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(ReadBytes(dir / "real"), WindowsWord);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in", "link", "out", "real"}));
}

TEST(CliConvert, PipesAndFifosAreReadToTheirEnd)
{
    // Standard input arrives in many pieces through a pipe.
    const std::vector<std::uint8_t> source = RandomBytes(3 << 20, 7);
    // 3 << 20 is 3 MiB, which reaches the converter through the pipe in many reads. SAKHR is index
    // 2 in --list, so table 2 gives the expected output.
    CliRun run = RunCli({"-f", "SAKHR"}, InputText(AsString(source)));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Out == AsString(ThroughTable(2, source)));

    // A FIFO whose writer comes after the converter has started.
    TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer waits 300 ms before opening, so the converter has to wait on the FIFO. The three
    // writes 50 ms apart make it read until the writer closes.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(::write(fd, NafithaWord.data(), NafithaWord.size()), static_cast<ssize_t>(NafithaWord.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(fd);
    });
    run = RunCli({"-f", "NAFITHA", fifo.string()});
    // The thread is joined only after the run, because the run ends when the writer closes the
    // FIFO.
    writer.join();
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, AsString(WindowsWord) + AsString(WindowsWord) + AsString(WindowsWord));
}

TEST(CliConvert, DevicesAreWrittenDirectlyNeverReplaced)
{
    TempDir dir;
    WriteBytes(dir / "in", NafithaWord);
    const CliRun run = RunCli({"-f", "1", "-o", "/dev/null", (dir / "in").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // /dev/null is still a character device, so the output was written into it and not swapped for
    // a new file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(CliConvert, ListVersionAndHelp)
{
    CliRun run = RunCli({"--list"});
    EXPECT_EQ(run.ExitCode, 0);
    // The list gives each code page's number and name, one per line, in numbering order.
    EXPECT_EQ(run.Out, "0  WINDOWS\n1  NAFITHA\n2  SAKHR\n3  ADOS\n4  IBM\n5  APTEC\n6  ASMO406\n7  AWORD\n8  UTF-8\n"
                       "9  IBM864\n10  CP720\n11  ISO-8859-6\n12  MACARABIC\n13  UTF-16\n");

    run = RunCli({"--version"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "zelmora-convert 1.0.1\n");

    // Both help spellings must print every section to standard output and nothing to standard
    // error.
    for (const char* help : {"--help", "-h"}) {
        run = RunCli({help});
        EXPECT_EQ(run.ExitCode, 0);
        for (const char* part : {"Usage: zelmora-convert", "-f,--from", "-t,--to", "-o,--output", "--beside",
                                 "-d,--output-dir", "--list", "Examples:", "Exit status"})
            EXPECT_NE(run.Out.find(part), std::string::npos) << part;
        EXPECT_EQ(run.Err, "");
    }
}
