/*
 * Tests the file layer against a real temporary folder: which paths count as files or as the same
 * file, how opening refuses a second user, FIFOs, folders and devices unless asked, and how
 * OutputFile writes into an unnamed or hidden file that only Commit puts in place. Failures are
 * injected through SetFileFaultsForTesting, a process-wide setting that the tests using it reset
 * to empty so later tests run without faults. Tests that must outlive a signal or keep a
 * descriptor in another process fork a child and judge its result from the parent.
 */
#include "uFileRourtin.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelmora;
using zelmora::testing::Pattern;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

TEST(FileRourtin, ExistsOnlyForRegularFiles)
{
    TempDir dir;
    WriteBytes(dir / "a.txt", {1});
    std::filesystem::create_symlink(dir / "a.txt", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    // A regular file and a symbolic link to one both count, while a folder, a missing name, a
    // device and the empty string do not.
    EXPECT_TRUE(FileExists((dir / "a.txt").string()));
    EXPECT_TRUE(FileExists((dir / "link").string()));
    EXPECT_FALSE(FileExists((dir / "folder").string()));
    EXPECT_FALSE(FileExists((dir / "missing").string()));
    EXPECT_FALSE(FileExists("/dev/null"));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileRourtin, SameFileThroughHardAndSymbolicLinks)
{
    TempDir dir;
    WriteBytes(dir / "a", {1});
    WriteBytes(dir / "b", {1});
    std::filesystem::create_hard_link(dir / "a", dir / "hard");
    std::filesystem::create_symlink(dir / "a", dir / "soft");
    // Both links and a path with a "." step resolve to the same file as "a", while "b", despite
    // equal contents, is a different file.
    EXPECT_TRUE(IsSameFile((dir / "a").string(), (dir / "hard").string()));
    EXPECT_TRUE(IsSameFile((dir / "a").string(), (dir / "soft").string()));
    EXPECT_TRUE(IsSameFile((dir / "a").string(), (dir / "." / "a").string()));
    EXPECT_FALSE(IsSameFile((dir / "a").string(), (dir / "b").string()));
    EXPECT_FALSE(IsSameFile((dir / "a").string(), (dir / "missing").string()));

    const auto identity = IdentifyFile((dir / "a").string());
    ASSERT_TRUE(identity.has_value());
    // IdentifyFile yields equal values for every name of one file, so comparing identities is how
    // sameness can be checked without reopening.
    EXPECT_EQ(IdentifyFile((dir / "hard").string()), identity);
    EXPECT_EQ(IdentifyFile((dir / "soft").string()), identity);
    EXPECT_NE(IdentifyFile((dir / "b").string()), identity);
    EXPECT_FALSE(IdentifyFile((dir / "missing").string()).has_value());
    FileHandle open = OpenForReading((dir / "soft").string());
    // Identifying by descriptor, opened through the symbolic link, gives the same value as
    // identifying by path.
    EXPECT_EQ(IdentifyFile(open.Fd()), identity);
    EXPECT_TRUE(identity->Regular);
    EXPECT_FALSE(IdentifyFile("/dev/null")->Regular);
}

TEST(FileRourtin, OpenDeniesSharingAndRefusesWhatIsNotAFile)
{
    TempDir dir;
    WriteBytes(dir / "a", Pattern(10));
    FileError error;
    FileHandle first = OpenForReading((dir / "a").string(), &error);
    ASSERT_TRUE(first.IsOpen());
    // The first handle is still open, so this second open of the same file is refused and reported
    // as InUse rather than waiting.
    FileHandle second = OpenForReading((dir / "a").string(), &error);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(error.Reason(), FileReason::InUse);
    // Creating a file in use fails and leaves it whole.
    error = {};
    EXPECT_FALSE(CreateFile((dir / "a").string(), &error).IsOpen());
    // Creating over a file that is open fails with EBUSY before truncating, which is why the old
    // ten bytes are still read back on the next line.
    EXPECT_EQ(error.Errno, EBUSY);
    EXPECT_EQ(ReadBytes(dir / "a"), Pattern(10));
    first.Close();
    FileHandle created = CreateFile((dir / "a").string(), &error);
    EXPECT_TRUE(created.IsOpen());
    // Once the reader is closed, CreateFile succeeds and leaves the file empty.
    EXPECT_TRUE(ReadBytes(dir / "a").empty());
    created.Close();
    EXPECT_TRUE(OpenForReading((dir / "a").string()).IsOpen());

    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    error = {};
    EXPECT_FALSE(OpenForReading((dir / "fifo").string(), &error).IsOpen());   // never waits for a writer
    // The default kind of open refuses a FIFO with ENODEV, a folder with EISDIR and a missing name
    // with ENOENT.
    EXPECT_EQ(error.Errno, ENODEV);
    error = {};
    EXPECT_FALSE(OpenForReading(dir.path().string(), &error).IsOpen());
    EXPECT_EQ(error.Errno, EISDIR);
    error = {};
    EXPECT_FALSE(OpenForReading((dir / "missing").string(), &error).IsOpen());
    EXPECT_EQ(error.Errno, ENOENT);
    // OpenKind::AnyReadable accepts a device that the default kind rejects (see the /dev/null
    // checks above).
    EXPECT_TRUE(OpenForReading("/dev/null", nullptr, OpenKind::AnyReadable).IsOpen());
}

// A FIFO given as a command-line input is read to its end even when its
// writer comes later: opened without waiting, it would read as empty.
TEST(FileRourtin, AnyReadableWaitsForAFifosWriter)
{
    TempDir dir;
    const auto fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        // The delay lets the main thread block inside OpenForReading first, and a non-blocking
        // write open only succeeds once a reader is there.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Non-blocking: fails instead of hanging when no reader is there.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, "late", 4), 4);
            ::close(fd);
        }
    });
    FileError error;
    FileHandle in = OpenForReading(fifo.string(), &error, OpenKind::AnyReadable);
    ASSERT_TRUE(in.IsOpen()) << error.Errno;
    std::uint8_t buffer[16] = {};
    // ReadFull returns 4 rather than 16 because the writer closes after four bytes and the read
    // stops at end of file.
    EXPECT_EQ(ReadFull(in, buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, buffer + 4), "late");
    writer.join();
}

TEST(FileRourtin, SizesAreSigned32BitInTheDesignsViewAnd64BitForLoops)
{
    TempDir dir;
    WriteBytes(dir / "a", Pattern(20481));
    FileHandle file = OpenForReading((dir / "a").string());
    EXPECT_EQ(FileSizeByHandle(file), 20481);
    EXPECT_EQ(FileSize64(file), 20481);
    file.Close();
    // A sparse file of 2 GiB + 5 bytes: the design's view wraps negative, ours does not.
    ASSERT_EQ(truncate((dir / "a").c_str(), 0x80000005LL), 0);
    file = OpenForReading((dir / "a").string());
    // Cast to 32 bits, 2147483653 becomes 2147483653 - 4294967296 = -2147483643, which is what
    // FileSizeByHandle is expected to report.
    EXPECT_EQ(FileSizeByHandle(file), static_cast<std::int32_t>(0x80000005u));
    // FileSize64 keeps the full value, which is what loops over the file must use.
    EXPECT_EQ(FileSize64(file), 0x80000005LL);
}

// Both ways of making the new file: unnamed until Commit, and (where the
// filesystem cannot do that) under a short hidden name.
TEST(FileRourtin, OutputReplacesOnlyOnCommitAndKeepsPermissions)
{
    for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden name" : "unnamed");
    FileFaults faults;
    // With NoUnnamedFiles set, OutputFile has to fall back to a hidden name, so the same checks
    // cover both ways.
    faults.NoUnnamedFiles = named;
    SetFileFaultsForTesting(faults);
    TempDir dir;
    const auto dest = dir / "out";
    WriteBytes(dest, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(dest.c_str(), 0640), 0);
    {
        OutputFile out = OutputFile::Create(dest.string());
        const std::uint8_t bytes[] = {'n', 'e', 'w'};
        ASSERT_TRUE(WriteFile(out.Handle(), bytes, 3));
        // Before Commit the destination still holds its old contents.
        EXPECT_EQ(ReadBytes(dest), (std::vector<std::uint8_t>{'o', 'l', 'd'}));   // not yet
    }   // dropped without Commit
    EXPECT_EQ(ReadBytes(dest), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // Only "out" is left in the folder, so dropping the OutputFile without Commit removed whatever
    // it had made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temp file left";

    OutputFile out = OutputFile::Create(dest.string());
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(WriteFile(out.Handle(), bytes, 3));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadBytes(dest), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    struct stat st {};
    ASSERT_EQ(stat(dest.c_str(), &st), 0);
    // The new file takes on the replaced file's mode 0640 instead of a default one.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temp file left";
    }
    // Resets the process-wide faults so the following tests run without them.
    SetFileFaultsForTesting({});
}

TEST(FileRourtin, OutputThroughASymbolicLinkReplacesTheFileItNames)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    const auto target = dir / "real" / "notes.txt";
    WriteBytes(target, {'o', 'l', 'd'});
    const auto link = dir / "link.txt";
    std::filesystem::create_symlink(target, link);

    OutputFile out = OutputFile::Create(link.string());
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(WriteFile(out.Handle(), bytes, 3));
    ASSERT_TRUE(out.Commit());
    // The link itself is kept and only its target is replaced, so the new file must be made next
    // to the target inside "real".
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    // The folder holds just "real" and "link.txt", and "real" holds just notes.txt, so no
    // temporary file was left in either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temp file left";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 1) << "no temp file left";
}

TEST(FileRourtin, DevicesAreWrittenDirectlyAndFullDisksReported)
{
    OutputFile null = OutputFile::Create("/dev/null");
    ASSERT_TRUE(null.IsOpen());
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(WriteFile(null.Handle(), bytes, 3));
    // Commit on a device succeeds, and the next line shows /dev/null was written in place rather
    // than replaced by a regular file.
    EXPECT_TRUE(null.Commit());
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    OutputFile full = OutputFile::Create("/dev/full");
    ASSERT_TRUE(full.IsOpen());
    FileError error;
    EXPECT_FALSE(WriteFile(full.Handle(), bytes, 3, &error));
    // /dev/full accepts the open but fails every write with ENOSPC, which WriteFile must pass on
    // through error.
    EXPECT_EQ(error.Errno, ENOSPC);
}

TEST(FileRourtin, InjectedFaultsFailCreateAndWrite)
{
    TempDir dir;
    WriteBytes(dir / "in", Pattern(3 * ChunkSize));
    FileError error;
    SetFileFaultsForTesting({EACCES, 0, 0});
    // The first fault value makes creation fail with EACCES, both through OutputFile::Create and
    // through CreateFile.
    EXPECT_FALSE(OutputFile::Create((dir / "out").string(), &error).IsOpen());
    EXPECT_FALSE(CreateFile((dir / "out2").string()).IsOpen());
    EXPECT_EQ(error.Errno, EACCES);

    SetFileFaultsForTesting({0, ENOSPC, ChunkSize});
    OutputFile out = OutputFile::Create((dir / "out").string());
    const std::vector<std::uint8_t> bytes = Pattern(3 * ChunkSize);
    FileError writeError;
    // With ENOSPC as the second fault value and ChunkSize as the third, writing three chunks fails
    // and reports ENOSPC.
    EXPECT_FALSE(WriteFile(out.Handle(), bytes.data(), bytes.size(), &writeError));
    SetFileFaultsForTesting({});
    EXPECT_EQ(writeError.Errno, ENOSPC);
    out.Discard();
    // Discard after a failed write leaves no file under the destination name.
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

// Stopped by a signal while its output has a hidden name, the program removes
// that name and still dies of the signal.
TEST(FileRourtin, HiddenNamesAreRemovedWhenTheProgramIsStopped)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        // Forked so the signal kills only the child, and the parent can check both how it died and
        // what it left in the folder.
        const pid_t child = fork();
        if (child == 0) {
            FileFaults faults;
            faults.NoUnnamedFiles = true;
            SetFileFaultsForTesting(faults);
            // Installs the handlers that remove hidden names; it has to run before the output is
            // created.
            RemoveTemporaryFilesOnSignals();
            OutputFile out = OutputFile::Create((dir / "out").string());
            const std::uint8_t bytes[] = {1, 2, 3};
            // Exactly one entry means the hidden temporary name exists at the moment the signal is
            // raised.
            const bool hidden = std::distance(std::filesystem::directory_iterator(dir.path()), {}) == 1;
            if (!out.IsOpen() || !WriteFile(out.Handle(), bytes, 3) || !hidden)
                _exit(2);
            raise(signal);
            // Exit codes 2 and 3 tell a failed setup from a signal that did not kill the process;
            // the parent prints them when WIFSIGNALED is false.
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        // An empty folder means the handler removed the hidden name, and the output was never
        // committed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
    }
}

// A file that replaces another is flushed to disk first; a new one is not
// (its source is untouched, nothing is lost by a crash).
TEST(FileRourtin, OnlyAReplacingOutputIsFlushedBeforeItTakesThePlace)
{
    TempDir dir;
    FileFaults faults;
    // Every flush to disk fails with EIO, which only a replacing output should notice.
    faults.SyncErrno = EIO;
    const std::uint8_t bytes[] = {'n', 'e', 'w'};
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden name" : "unnamed");
        faults.NoUnnamedFiles = named;
        SetFileFaultsForTesting(faults);
        WriteBytes(dir / "old", {'o', 'l', 'd'});
        OutputFile replacing = OutputFile::Create((dir / "old").string());
        ASSERT_TRUE(WriteFile(replacing.Handle(), bytes, 3));
        FileError error;
        // Replacing "old" needs a flush first, so the EIO fails Commit and the old contents stay
        // in place.
        EXPECT_FALSE(replacing.Commit(&error));
        EXPECT_EQ(error.Errno, EIO);
        EXPECT_EQ(ReadBytes(dir / "old"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));

        // Removes the previous round's "new" so that this output is again a fresh file and not a
        // replacement.
        std::filesystem::remove(dir / "new");
        OutputFile fresh = OutputFile::Create((dir / "new").string());
        ASSERT_TRUE(WriteFile(fresh.Handle(), bytes, 3));
        // A fresh file is not flushed, so the same sync fault does not stop its Commit.
        EXPECT_TRUE(fresh.Commit());
        EXPECT_EQ(ReadBytes(dir / "new"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
    SetFileFaultsForTesting({});
}

// A user who may not give a file away (simulated as root by the seam) keeps
// its group; root keeps its owner too. Never the set-user-id bit.
TEST(FileRourtin, AReplacedFileKeepsWhatOwnerAndGroupTheUserMayGive)
{
    // Making a file owned by another user needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "files of another owner need root";
    TempDir dir;
    const auto dest = dir / "tool";
    for (const bool mayGiveAway : {true, false}) {
        SCOPED_TRACE(mayGiveAway);
        WriteBytes(dest, {'o', 'l', 'd'});
        ASSERT_EQ(chown(dest.c_str(), 1234, 5678), 0);
        // 07751 sets the set-user-id, set-group-id and sticky bits; the expected 0751 below shows
        // none of them is carried over.
        ASSERT_EQ(chmod(dest.c_str(), 07751), 0);
        FileFaults faults;
        // EPERM from the seam's chown plays a user who may not hand the file to another owner.
        faults.ChownErrno = mayGiveAway ? 0 : EPERM;
        SetFileFaultsForTesting(faults);
        OutputFile out = OutputFile::Create(dest.string());
        ASSERT_TRUE(out.Commit());
        SetFileFaultsForTesting({});
        struct stat st {};
        ASSERT_EQ(stat(dest.c_str(), &st), 0);
        // The owner is kept only when the user may give it away, otherwise the new file stays
        // root's (0); the group is kept either way.
        EXPECT_EQ(st.st_uid, mayGiveAway ? 1234u : 0u);
        EXPECT_EQ(st.st_gid, 5678u);
        EXPECT_EQ(st.st_mode & 07777, 0751u);
    }
}

// Another process's descriptor (/proc/<pid>/fd/N) is opened the way it is
// open: appending when it appends, else from the start; never replaced. One
// open only for reading is refused.
TEST(FileRourtin, AnotherProcesssDescriptorIsWrittenTheWayItIsOpen)
{
    TempDir dir;
    const auto file = dir / "log";
    const struct {
        int Flags;
        bool Ok;
        std::vector<std::uint8_t> After;
    } cases[] = {
        {O_WRONLY | O_APPEND, true, {'o', 'l', 'd', 'n', 'e', 'w'}},
        {O_WRONLY, true, {'n', 'e', 'w'}},
        {O_RDONLY, false, {'o', 'l', 'd'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        WriteBytes(file, {'o', 'l', 'd'});
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        // O_CLOEXEC does not stop the fork below from inheriting the descriptor; it only closes it
        // on exec.
        const int fd = open(file.c_str(), c.Flags | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t holder = fork();
        if (holder == 0) {
            // F_DUPFD gives the lowest free descriptor from 100 up, which stays open in the child
            // after the parent closes fd.
            const int kept = fcntl(fd, F_DUPFD, 100);   // survives; then waits to be killed
            close(ready[0]);
            if (write(ready[1], &kept, sizeof kept) != sizeof kept)
                _exit(1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        close(fd);
        int kept = -1;
        // Blocks until the child has sent its descriptor number, so the /proc path exists before
        // Create opens it.
        ASSERT_EQ(read(ready[0], &kept, sizeof kept), static_cast<ssize_t>(sizeof kept));
        close(ready[0]);

        FileError error;
        OutputFile out = OutputFile::Create("/proc/" + std::to_string(holder) + "/fd/" + std::to_string(kept), &error);
        EXPECT_EQ(out.IsOpen(), c.Ok) << error.Errno;
        if (out.IsOpen()) {
            // IsDirect reports that the output writes through the descriptor instead of through a
            // file that Commit would put in place.
            EXPECT_TRUE(out.IsDirect());
            const std::uint8_t bytes[] = {'n', 'e', 'w'};
            EXPECT_TRUE(WriteFile(out.Handle(), bytes, 3));
            EXPECT_TRUE(out.Commit());
        } else {
            // A descriptor open only for reading is refused as DescriptorNotWritable and the file
            // keeps "old".
            EXPECT_EQ(error.Reason(), FileReason::DescriptorNotWritable);
        }
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
        EXPECT_EQ(ReadBytes(file), c.After);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        // The same inode before and after shows the file was written in place, not replaced by
        // another.
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

namespace {

TEST(FileRourtin, AStampTellsWhetherTheFileChangedSince)
{
    TempDir dir;
    const std::string name = (dir / "doc.txt").string();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    } const cases[] = {
        {"left alone", [] {}, false},
        {"read again", [&] { (void)ReadBytes(name); }, false},
        {"truncated", [&] { std::filesystem::resize_file(name, 0); }, true},
        {"rewritten, same size, other time",
         [&] {
             WriteBytes(name, {'x', 'y', 'z'});
             // UTIME_OMIT keeps the access time while the modification time is set to a fixed
             // value, so only the time tells this same-size rewrite apart.
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
         },
         true},
        {"another file under its name",
         [&] {
             WriteBytes(dir / "other", {'a', 'b', 'c'});
             // The renamed file has the same size and contents, so only its identity shows it is a
             // different file.
             std::filesystem::rename(dir / "other", name);
         },
         true},
        {"gone", [&] { std::filesystem::remove(name); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(name, {'a', 'b', 'c'});
        const FileHandle file = OpenForReading(name);
        const std::optional<FileStamp> stamp = StampFile(file.Fd());
        ASSERT_TRUE(stamp.has_value());
        // A stamp taken through the open descriptor equals one taken by name.
        EXPECT_EQ(stamp, StampFile(name));
        c.change();
        EXPECT_EQ(FileChangedSince(name, *stamp), c.changed);
    }
    // An invalid descriptor and a missing name both give no stamp instead of failing.
    EXPECT_FALSE(StampFile(-1).has_value());
    EXPECT_FALSE(StampFile((dir / "none").string()).has_value());
}

} // namespace
