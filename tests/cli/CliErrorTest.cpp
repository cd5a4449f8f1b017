// zelmora-convert's failures: usage errors, outputs that are an input, files
// it cannot open, create or write, and a reader that goes away.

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

namespace {

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

// Each usage error exits 2, writes exactly one prefixed line to standard error, writes nothing to
// standard output, and leaves the folder with only a.txt in it.
TEST(CliErrors, UsageErrorsExitTwoWithOneLineAndWriteNothing)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    const std::string a = (dir / "a.txt").string();
    const std::string out = (dir / "out").string();
    // This folder is never created.
    const std::string missingDir = (dir / "nowhere").string();

    const struct {
        std::vector<std::string> Args;
        std::string Says;
    } cases[] = {
        {{a}, "which code page? Give -f/--from CODEPAGE"},
        {{"-f", "KOI8", a}, "unknown code page \"KOI8\"; valid code pages: WINDOWS (0), NAFITHA (1), SAKHR (2), "
                            "ADOS (3), IBM (4), APTEC (5), ASMO406 (6), AWORD (7)"},
        {{"-f", "14", a}, "unknown code page \"14\""},
        {{"-f", "-1", a}, "unknown code page \"-1\""},
        {{"-f", "1", "-t", "latin1", a}, "unknown output encoding \"latin1\""},
        {{"-f", "1", "-o", out, "--beside", a}, "cannot be combined with --beside"},
        {{"-f", "1", "-o", out, "-d", dir.path().string(), a}, "cannot be combined with -d/--output-dir"},
        {{"-f", "1", "--beside", "-d", dir.path().string(), a}, "--beside and -d/--output-dir cannot be combined"},
        {{"-f", "1", "--beside"}, "--beside needs at least one FILE"},
        {{"-f", "1", "-d", dir.path().string()}, "-d/--output-dir needs at least one FILE"},
        {{"-f", "1", "--beside", a, "-"}, "standard input (-) has no name"},
        {{"-f", "1", "-d", missingDir, a}, missingDir + ": no such folder (-d/--output-dir needs an existing one)"},
        {{"-f", "1", "-d", a, a}, a + ": not a folder (-d/--output-dir needs one)"},
        {{"-f", "1", "--bogus", a}, "--bogus"},
        {{"-f"}, "--from"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        // Standard input is fed NafithaWord, so a case that would read it has input to read.
        const CliRun run = RunCli(c.Args, InputText(AsString(NafithaWord)));
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(Contains(run.Err, c.Says)) << run.Err;
        EXPECT_TRUE(run.Err.starts_with("zelmora-convert: ")) << run.Err;
        // Exactly one newline means the message fits on a single line.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        EXPECT_EQ(run.Out, "");
        // Checked after every case, so no case may leave behind out or any other file.
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"a.txt"});
    }
}

// An output that is an input under any name is refused: the input keeps its
// bytes and nothing at all is written. (A copy's name that is a symbolic
// link is refused as a link: see CliLinkSafety.)
TEST(CliErrors, AnOutputThatIsAnInputIsRefused)
{
    struct Case {
        const char* Name;
        // "hard" and "soft" make the link at folder/link. "w_hard" makes a hard link at w_a.txt,
        // the name --beside gives the copy, as the link safety tests show.
        const char* Link;   // made before the run: "hard" or "soft" link to a.txt, or nothing
        std::vector<std::string> Args;
        // Standard input is opened on a.txt, so a.txt is an input without appearing in the
        // arguments.
        bool StdinIsInput = false;
        // Standard output is opened on a.txt, so writing the result would land in the input.
        bool StdoutAppendsToInput = false;
    };
    TempDir dir;
    const std::string folder = dir.path().string();
    const std::string a = folder + "/a.txt";
    const Case cases[] = {
        {"-o the same path", nullptr, {"-f", "1", "-o", a, a}},
        {"-o the same path spelled differently", nullptr, {"-f", "1", "-o", folder + "/./a.txt", a}},
        {"-o a hard link", "hard", {"-f", "1", "-o", folder + "/link", a}},
        {"-o a symbolic link", "soft", {"-f", "1", "-o", folder + "/link", a}},
        {"-o onto one of several inputs", nullptr, {"-f", "1", "-o", a, "-", a}},
        {"-o onto standard input's file", nullptr, {"-f", "1", "-o", a}, true},
        {"-d the input's own folder", nullptr, {"-f", "1", "-d", folder, a}},
        {"--beside onto a hard link", "w_hard", {"-f", "1", "--beside", a}},
        {"standard output appending to the input", nullptr, {"-f", "1", a}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh folder for each case keeps links and files from earlier cases out of it.
        fs::remove_all(dir.path());
        fs::create_directory(dir.path());
        WriteBytes(a, NafithaWord);
        // The "w_" prefix chooses the copy's own name for the link, and any other link is made at
        // folder/link.
        const std::string link = c.Link && std::string(c.Link).starts_with("w_") ? folder + "/w_a.txt" : folder + "/link";
        if (c.Link && std::string(c.Link).ends_with("hard"))
            fs::create_hard_link(a, link);
        if (c.Link && std::string(c.Link).ends_with("soft"))
            fs::create_symlink(a, link);
        // The snapshot includes the link, so the check afterwards proves that no file was added or
        // removed.
        const std::vector<std::string> before = FilesIn(dir.path());

        CliIo io;
        if (c.StdinIsInput)
            io.InFile = a;
        if (c.StdoutAppendsToInput) {
            io.Out = OutputTo::File;
            io.OutFile = a;
        }
        const CliRun run = RunCli(c.Args, io);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(Contains(run.Err, "refused:")) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "same file")) << run.Err;
        // The input keeps its bytes whatever name the output took.
        EXPECT_EQ(ReadBytes(a), NafithaWord);
        EXPECT_EQ(FilesIn(dir.path()), before);
        EXPECT_EQ(run.Out, "");
    }
}

// Each case exits 1 with exactly one line: the path, the step that failed (open, read, create or
// write), then the reason.
TEST(CliErrors, FileErrorsNameTheFileAndTheReason)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    const std::string a = (dir / "a.txt").string();
    const struct {
        std::vector<std::string> Args;
        std::string Says;
    } cases[] = {
        {{"-f", "1", (dir / "missing").string()}, (dir / "missing").string() + ": cannot open: no such file or folder"},
        {{"-f", "1", dir.path().string()}, dir.path().string() + ": cannot open: is a folder"},
        {{"-f", "1", "/proc/self/mem"}, "/proc/self/mem: cannot read: input/output error on the device"},
        {{"-f", "1", "-o", a + "/out", a}, a + "/out: cannot create: a part of the path is not a folder"},
        {{"-f", "1", "-o", (dir / "no" / "out").string(), a},
         (dir / "no" / "out").string() + ": cannot create: no such file or folder"},
        {{"-f", "1", "-o", dir.path().string(), a}, dir.path().string() + ": cannot create: is a folder"},
        {{"-f", "1", "-o", "/dev/full", a}, "/dev/full: cannot write: no space left on the device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "zelmora-convert: " + c.Says + "\n");
        EXPECT_EQ(run.Out, "");
    }
    // None of the failing cases leaves a file behind.
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"a.txt"});
}

// A missing input among several: standard output still gets the others, as
// cat does; a file output is all or nothing, so an old file stays as it was.
TEST(CliErrors, AMissingInputStreamsTheOthersButWritesNoFile)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    const std::string a = (dir / "a.txt").string();
    const std::string missing = (dir / "missing").string();
    // The missing file sits between two good ones, and both good ones are still converted to
    // standard output.
    CliRun run = RunCli({"-f", "1", a, missing, a});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, AsString(WindowsWord) + AsString(WindowsWord));
    EXPECT_EQ(run.Err, "zelmora-convert: " + missing + ": cannot open: no such file or folder\n");

    // An input that cannot be read whole, before or after good ones.
    const std::string out = (dir / "out").string();
    // One input cannot be opened and one cannot be read. Each is tried between good inputs and
    // alone.
    for (const std::string& bad : {missing, std::string("/proc/self/mem")}) {
        SCOPED_TRACE(bad);
        // out is reset to "old" before each bad input, so the checks show the run left it
        // untouched.
        WriteBytes(out, {'o', 'l', 'd'});
        for (const auto& inputs : {std::vector<std::string>{a, bad, a}, std::vector<std::string>{bad}}) {
            std::vector<std::string> args = {"-f", "1", "-o", out};
            args.insert(args.end(), inputs.begin(), inputs.end());
            run = RunCli(args);
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_TRUE(run.Err.starts_with("zelmora-convert: " + bad + ": cannot ")) << run.Err;
            // The last line says the file output was dropped as a whole, after the line naming the
            // bad input.
            EXPECT_TRUE(run.Err.ends_with("zelmora-convert: " + out + ": not written: an input could not be read whole\n"))
                << run.Err;
            EXPECT_EQ(ReadBytes(out), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        }
    }
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"a.txt", "out"}));
}

TEST(CliErrors, StandardOutputThatCannotBeWritten)
{
    TempDir dir;
    // 1 MiB is more than a Linux pipe holds by default. Writing to a reader that has gone
    // therefore fails rather than fitting in the buffer.
    const std::vector<std::uint8_t> source = RandomBytes(1 << 20);
    WriteBytes(dir / "big", source);
    const std::string big = (dir / "big").string();

    CliRun run = RunCli({"-f", "1", big}, OutputInto(OutputTo::File, "/dev/full"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: standard output: cannot write: no space left on the device\n");

    // The reader is gone: reported, not killed by SIGPIPE.
    run = RunCli({"-f", "1", big}, OutputInto(OutputTo::BrokenPipe));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: standard output: cannot write: the reader has gone (broken pipe)\n");

    run = RunCli({"-f", "1", big}, OutputInto(OutputTo::Closed));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: standard output: cannot write: it is closed\n");
    // Failing to write standard output does not touch the input.
    EXPECT_EQ(ReadBytes(big), source);

    // --list checks its own write too. Its message ends with no reason.
    run = RunCli({"--list"}, OutputInto(OutputTo::File, "/dev/full"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: standard output: cannot write\n");
}

// With standard error closed, the output file must not take its number and
// receive the error messages.
TEST(CliErrors, AClosedStandardErrorNeverReceivesAFilesBytes)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    CliIo io;
    // Standard error is closed at start, and the missing input's message comes before a.txt is
    // converted.
    io.ErrClosed = true;
    fs::create_directory(dir / "out");
    const CliRun run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "missing").string(),
                               (dir / "a.txt").string()}, io);
    EXPECT_EQ(run.ExitCode, 1);
    // The copy holds exactly WindowsWord, so no message reached it through the freed descriptor.
    EXPECT_EQ(ReadBytes(dir / "out" / "a.txt"), WindowsWord);
}

// The bar appears on a terminal for work over 64 MiB or over 20 files, and
// never when standard error is a pipe.
TEST(CliErrors, ProgressBarOnlyOnATerminalAndForLargeWork)
{
    TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "out");
    std::vector<std::string> twentyOne = {"-f", "1", "-d", (dir / "out").string()};
    for (int i = 0; i < 21; ++i) {
        const auto file = dir / "in" / ("f" + std::to_string(i) + ".txt");
        WriteBytes(file, NafithaWord);
        twentyOne.push_back(file.string());
    }
    // Drops the last file, leaving exactly twenty, which does not reach the threshold.
    std::vector<std::string> twenty(twentyOne.begin(), twentyOne.end() - 1);
    // 65 MiB without writing them: a sparse file reads as zeros.
    const auto large = dir / "large";
    WriteBytes(large, {});
    // resize_file extends the empty file to 65 MiB without writing data.
    fs::resize_file(large, 65ull << 20);
    // The output goes to /dev/null, so only the amount of input matters for the bar.
    const std::vector<std::string> big = {"-f", "1", "-o", "/dev/null", large.string()};
    const std::vector<std::string> small = {"-f", "1", "-o", "/dev/null", (dir / "in" / "f0.txt").string()};

    const struct {
        const char* Name;
        std::vector<std::string> Args;
        bool Terminal;
        const char* Shows;   // nullptr: standard error stays empty
    } cases[] = {
        {"21 files", twentyOne, true, "21/21 files"},
        {"20 files", twenty, true, nullptr},
        {"65 MiB", big, true, "100%  65.0 of 65.0 MiB"},
        {"a small file", small, true, nullptr},
        {"21 files into a pipe", twentyOne, false, nullptr},
        {"65 MiB into a pipe", big, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Standard error is a terminal or a pipe, as the case asks.
        const CliRun run = RunCli(c.Args, ErrorOnTerminal(c.Terminal));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        if (!c.Shows) {
            EXPECT_EQ(run.Err, "");
            continue;
        }
        EXPECT_TRUE(Contains(run.Err, c.Shows)) << run.Err;
        EXPECT_TRUE(Contains(run.Err, "[########################]")) << run.Err;
        // A carriage return followed by the erase-line escape clears the bar's line at the end.
        EXPECT_TRUE(run.Err.ends_with("\r\033[K")) << "the bar is removed at the end";
    }
}
