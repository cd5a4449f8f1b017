// zelmora-convert's outputs never lose data: descriptors written through,
// files all or nothing with their owner and permission bits, nothing left
// behind when the program is stopped, and no batch that hangs or dies.

#include "CliRunner.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelmora::clitest;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> Old = {'o', 'l', 'd', '\n'};

std::vector<std::uint8_t> Joined(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ino_t InodeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Starts the converter reading the FIFO In into Out, feeds it a few MiB, then
// stops it with Signal; returns how it ended.
int StopMidway(const fs::path& in, const fs::path& out, int signal)
{
    std::signal(SIGPIPE, SIG_IGN);   // a write to the FIFO after the converter died must not kill the test
    const std::string path = CliPath();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 2);
        ::execl(path.c_str(), path.c_str(), "-f", "1", in.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const int fifo = ::open(in.c_str(), O_WRONLY | O_CLOEXEC);   // waits for the converter
    const std::vector<std::uint8_t> block = RandomBytes(1 << 20);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(::write(fifo, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    // The converter has read most of it: its output is well under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fifo);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace

// "-o /dev/stdout >> log" and its kin write through the descriptor: the log
// keeps its lines, is appended to and stays the same file.
TEST(CliOutputSafety, ADescriptorsNameIsWrittenThroughNeverReplaced)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        SCOPED_TRACE(name);
        const fs::path log = dir / "log.txt";
        WriteBytes(log, Old);
        const ino_t inode = InodeOf(log);
        const CliRun run = RunCli({"-f", "1", (dir / "a.txt").string(), "-o", name},
                                  OutputInto(OutputTo::File, log.string()));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(ReadBytes(log), Joined(Old, WindowsWord));
        EXPECT_EQ(InodeOf(log), inode);
    }
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"a.txt", "log.txt"}));
}

// As root, replacing another user's set-user-id file keeps its owner and
// group but never its set-user-id bit.
TEST(CliOutputSafety, AReplacedFileKeepsItsOwnerAndOnlyItsPermissionBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    const fs::path dest = dir / "tool";
    WriteBytes(dest, Old);
    ASSERT_EQ(::chown(dest.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(dest.c_str(), 06755), 0);

    const CliRun run = RunCli({"-f", "1", "-o", dest.string(), (dir / "a.txt").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dest), WindowsWord);
    struct stat st {};
    ASSERT_EQ(::stat(dest.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

// Two conversions may read one file at once; a program holding it for
// itself (the window while it reads) still keeps the converter out.
TEST(CliOutputSafety, InputsAreReadUnderASharedLock)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    const std::string a = (dir / "a.txt").string();
    const std::string out = (dir / "out").string();
    const int held = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);

    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    CliRun run = RunCli({"-f", "1", "-o", out, a});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(out), WindowsWord);

    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    WriteBytes(out, Old);
    run = RunCli({"-f", "1", "-o", out, a});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.starts_with("zelmora-convert: " + a + ": cannot open: in use by another program\n")) << run.Err;
    EXPECT_EQ(ReadBytes(out), Old);
    ::close(held);
}

// Stopped in the middle of a conversion, by any signal, even SIGKILL: no
// hidden temporary file is left and an old output is whole.
TEST(CliOutputSafety, StoppingTheConverterLeavesNoTemporaryFile)
{
    TempDir dir;
    const fs::path in = dir / "in.fifo";
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        for (const bool existing : {false, true}) {
            const fs::path out = dir / "out.txt";
            fs::remove(out);
            if (existing)
                WriteBytes(out, Old);
            EXPECT_EQ(StopMidway(in, out, signal), signal);
            const std::vector<std::string> left = FilesIn(dir.path());
            if (existing) {
                EXPECT_EQ(left, (std::vector<std::string>{"in.fifo", "out.txt"}));
                EXPECT_EQ(ReadBytes(out), Old);
            } else {
                EXPECT_EQ(left, std::vector<std::string>{"in.fifo"});
            }
        }
    }
}

// About 125 Arabic letters make a name of 254 bytes: it is written under
// -o and -d, new or replacing an old file.
TEST(CliOutputSafety, NamesUpToTheLongestAllowedAreWritten)
{
    TempDir dir;
    std::string name;
    for (int i = 0; i < 125; ++i)
        name += "\u0628";
    name += ".txt";
    ASSERT_EQ(name.size(), 254u);
    WriteBytes(dir / name, NafithaWord);
    fs::create_directory(dir / "out");

    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            WriteBytes(dir / "out" / name, Old);
        const CliRun run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / name).string()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(ReadBytes(dir / "out" / name), WindowsWord);
    }
    const CliRun run = RunCli({"-f", "1", "-o", (dir / name).string(), (dir / "out" / name).string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ReadBytes(dir / name), zelmora::clitest::ThroughTable(1, WindowsWord));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"out", name}));
    EXPECT_EQ(FilesIn(dir / "out"), std::vector<std::string>{name});
}

// A file size limit (ulimit -f) fails that file's copy; the batch goes on.
TEST(CliOutputSafety, AFileSizeLimitFailsOneCopyNotTheBatch)
{
    TempDir dir;
    WriteBytes(dir / "big.txt", RandomBytes(1 << 20));
    WriteBytes(dir / "small.txt", NafithaWord);
    fs::create_directory(dir / "out");
    CliIo io;
    io.FileSizeLimit = 64 * 1024;
    const CliRun run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "big.txt").string(),
                               (dir / "small.txt").string()}, io);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: " + (dir / "out" / "big.txt").string()
                           + ": cannot write: larger than the file size limit allows\n");
    EXPECT_EQ(ReadBytes(dir / "out" / "small.txt"), WindowsWord);
    EXPECT_EQ(FilesIn(dir / "out"), std::vector<std::string>{"small.txt"});
}

// --beside and -d copy files: a FIFO input or a FIFO where a copy should go
// is refused at once, and the other files are converted.
TEST(CliOutputSafety, FifosInPerFileModesAreRefusedNotWaitedOn)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    WriteBytes(dir / "b.txt", NafithaWord);
    ASSERT_EQ(::mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "w_a.txt").c_str(), 0600), 0);
    fs::create_directory(dir / "out");
    ASSERT_EQ(::mkfifo((dir / "out" / "a.txt").c_str(), 0600), 0);
    const std::string a = (dir / "a.txt").string();
    const std::string fifo = (dir / "in.fifo").string();

    const struct {
        std::vector<std::string> Args;
        std::string Says;
        fs::path Written;
    } cases[] = {
        {{"-f", "1", "--beside", fifo, a, (dir / "b.txt").string()},
         fifo + ": cannot open: not a regular file\n" + "zelmora-convert: " + (dir / "w_a.txt").string()
             + ": cannot create: not a regular file",
         dir / "w_b.txt"},
        {{"-f", "1", "-d", (dir / "out").string(), fifo, a, (dir / "b.txt").string()},
         fifo + ": cannot open: not a regular file\n" + "zelmora-convert: " + (dir / "out" / "a.txt").string()
             + ": cannot create: not a regular file",
         dir / "out" / "b.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        const CliRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "zelmora-convert: " + c.Says + "\n");
        EXPECT_EQ(ReadBytes(c.Written), WindowsWord);
    }
}

// A dangling symbolic link or a loop given as output is refused, as cp does,
// and stays as it was.
TEST(CliOutputSafety, ADanglingOrLoopingLinkIsNotReplaced)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", NafithaWord);
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    fs::create_symlink(dir / "loop2", dir / "loop1");
    fs::create_symlink(dir / "loop1", dir / "loop2");
    const struct {
        const char* Link;
        std::string Says;
    } cases[] = {
        {"dangling", "not writing through a dangling symbolic link"},
        {"loop1", "too many levels of symbolic links (a loop)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        const std::string link = (dir / c.Link).string();
        const CliRun run = RunCli({"-f", "1", "-o", link, (dir / "a.txt").string()});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "zelmora-convert: " + link + ": cannot create: " + c.Says + "\n");
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"a.txt", "dangling", "loop1", "loop2"}));
}

// A copy this run wrote is not read again as a later input of the same run.
TEST(CliOutputSafety, ACopyWrittenByThisRunIsNeverItsInput)
{
    TempDir dir;
    WriteBytes(dir / "in.txt", NafithaWord);
    const std::string copy = (dir / "w_in.txt").string();
    CliRun run = RunCli({"-f", "1", "--beside", (dir / "in.txt").string(), copy});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: " + copy + ": not read: it is the copy of " + (dir / "in.txt").string()
                           + " written by this run\n");
    EXPECT_EQ(ReadBytes(copy), WindowsWord);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"in.txt", "w_in.txt"}));

    fs::create_directory(dir / "out");
    const std::string inOut = (dir / "out" / "in.txt").string();
    run = RunCli({"-f", "1", "-d", (dir / "out").string(), (dir / "in.txt").string(), inOut});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.starts_with("zelmora-convert: " + inOut + ": not read: it is the copy of")) << run.Err;
    EXPECT_EQ(ReadBytes(inOut), WindowsWord);
}

// Names from outside reach the terminal escaped, one line per failure; the
// list, help and version fail when standard output was closed.
TEST(CliOutputSafety, ErrorLinesAreOneEscapedLineEach)
{
    TempDir dir;
    const std::string name = (dir / "bad\nname\x1b[2J\x9b.txt").string();
    const std::string arabic = (dir / "\u0645\u0644\u0641.txt").string();
    const CliRun run = RunCli({"-f", "1", name, arabic});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: " + dir.path().string() + "/bad\\nname\\x1b[2J\\x9b.txt: cannot open: no such "
                       "file or folder\nzelmora-convert: " + arabic + ": cannot open: no such file or folder\n");

    const CliRun usage = RunCli({"-f", "\x1b]0;title\a"});
    EXPECT_EQ(usage.ExitCode, 2);
    EXPECT_TRUE(usage.Err.starts_with("zelmora-convert: unknown code page \"\\x1b]0;title\\x07\";")) << usage.Err;

    for (const char* option : {"--list", "--help", "--version"}) {
        SCOPED_TRACE(option);
        const CliRun closed = RunCli({option}, OutputInto(OutputTo::Closed));
        EXPECT_EQ(closed.ExitCode, 1);
        EXPECT_EQ(closed.Err, "zelmora-convert: standard output: cannot write: it is closed\n");
    }
}
