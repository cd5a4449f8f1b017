// Where zelmora-convert writes when links, modes and closed streams are
// against it: a copy's name is never written through a symbolic link, a
// user's -o is unless anyone could have planted the link, a copy is as
// private as its input, and an output through a stream that was closed at
// start fails.

#include "CliRunner.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelmora::clitest;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> Victim = {'v', 'i', 'c', 't', 'i', 'm', '\n'};
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr uid_t Stranger = 1234;   // a third user, neither the runner nor a folder's owner

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Everything under folder (the folder too) given to owner, links themselves
// included; readable and searchable by all so another user can reach it.
void GiveTree(const fs::path& folder, uid_t owner, gid_t group)
{
    ::chmod(folder.c_str(), 0755);
    ASSERT_EQ(::lchown(folder.c_str(), owner, group), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), owner, group), 0) << entry.path();
}

unsigned ModeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

} // namespace

// A link planted where a copy goes (by another user, in a folder of theirs)
// is refused with a reason; the file it names keeps its bytes and nothing
// else is written. As root and, where the tests are root, as nobody too.
TEST(CliLinkSafety, ALinkWhereACopyGoesIsRefusedAndItsTargetUnchanged)
{
    struct Case {
        const char* Name;
        const char* Link;      // under the work folder
        bool ToFolder;         // the link names a folder (else a file)
        std::vector<std::string> Args;   // relative to the work folder
        const char* Says;      // the refusal, on the line of Link
    };
    const std::string fileLink = "cannot create: refused: it is a symbolic link, and a name this program makes is "
                                 "never written through one";
    const std::string folderLink = "cannot create: refused: a folder on its way is a symbolic link";
    const Case cases[] = {
        {"--beside", "w_a.txt", false, {"--beside", "a.txt"}, fileLink.c_str()},
        {"-d", "out/a.txt", false, {"-d", "out", "a.txt"}, fileLink.c_str()},
        {"-r --beside", "tree/sub/w_b.txt", false, {"-r", "--beside", "tree"}, fileLink.c_str()},
        {"-r -d, a file", "out/sub/b.txt", false, {"-r", "-d", "out", "tree"}, fileLink.c_str()},
        {"-r -d, a folder", "out/sub", true, {"-r", "-d", "out", "tree"}, folderLink.c_str()},
        {"-R --beside, a folder a link leads to", "tree/sub/linked", true, {"-R", "--beside", "tree"},
         folderLink.c_str()},
    };
    std::vector<bool> asNobody = {false};
    if (CanRunAsNobody())
        asNobody.push_back(true);
    for (const bool nobody : asNobody) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (nobody ? " as nobody" : ""));
            TempDir work;
            TempDir elsewhere;
            const fs::path dir = work.path();
            WriteBytes(dir / "a.txt", NafithaWord);
            fs::create_directories(dir / "tree" / "sub");
            fs::create_directories(dir / "out");
            WriteBytes(dir / "tree" / "sub" / "b.txt", NafithaWord);
            const fs::path victim = elsewhere / "victim";
            WriteBytes(victim, Victim);
            fs::create_directories(fs::path(dir / c.Link).parent_path());
            fs::create_symlink(c.ToFolder ? elsewhere.path() : victim, dir / c.Link);
            if (CanRunAsNobody()) {   // planted by someone else, writable by the runner
                GiveTree(dir, Nobody, NoGroup);
                GiveTree(elsewhere.path(), Nobody, NoGroup);
            }

            std::vector<std::string> args = {"-f", "1"};
            for (const std::string& arg : c.Args)
                args.push_back(arg.ends_with(".txt") || arg == "out" || arg == "tree" ? (dir / arg).string() : arg);
            CliIo io;
            io.AsNobody = nobody;
            const CliRun run = RunCli(args, io);
            EXPECT_EQ(run.ExitCode, 1) << run.Err;
            EXPECT_TRUE(Contains(run.Err, "zelmora-convert: " + (dir / c.Link).string() + ": " + c.Says)) << run.Err;
            EXPECT_EQ(ReadBytes(victim), Victim);
            EXPECT_EQ(FilesIn(elsewhere.path()), std::vector<std::string>{"victim"});
            EXPECT_TRUE(fs::is_symlink(dir / c.Link));
        }
    }
}

// -o names a file the user chose: a link there is followed, except one that
// sits in a sticky folder anyone may write to and is owned neither by the
// runner nor by the folder's owner, which the kernel's protected_symlinks
// refuses too.
TEST(CliLinkSafety, AUsersOutputIsFollowedUnlessAnyoneCouldHavePlantedTheLink)
{
    if (!CanRunAsNobody())
        GTEST_SKIP() << "links of several owners need root";
    struct Case {
        const char* Name;
        mode_t FolderMode;
        uid_t FolderOwner;
        uid_t LinkOwner;
        bool RunAsNobody;
        bool Followed;
        bool OnTheWay = false;   // the link names the victim's folder, and -o a file in it
    };
    const Case cases[] = {
        {"sticky, link of another user", 01777, 0, Nobody, false, false},
        {"sticky, link of a stranger, run as nobody", 01777, 0, Stranger, true, false},
        {"sticky, link of the runner", 01777, 0, Nobody, true, true},
        {"sticky, link of the folder's owner", 01777, Nobody, Nobody, false, true},
        {"not sticky, link of another user", 0777, 0, Nobody, false, true},
        {"sticky, a folder link of another user on the way", 01777, 0, Nobody, false, false, true},
        {"sticky, a folder link of the runner on the way", 01777, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        ::chmod(dir.path().c_str(), 0755);
        const fs::path shared = dir / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.FolderOwner, NoGroup), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.FolderMode), 0);
        // Replacing the file a link names takes writing in that file's folder.
        fs::create_directory(dir / "victims");
        ASSERT_EQ(::chmod((dir / "victims").c_str(), 0777), 0);
        const fs::path victim = dir / "victims" / "victim";
        WriteBytes(victim, Victim);
        ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
        WriteBytes(dir / "a.txt", NafithaWord);
        ASSERT_EQ(::chmod((dir / "a.txt").c_str(), 0644), 0);
        const fs::path link = shared / "out.txt";
        fs::create_symlink(c.OnTheWay ? victim.parent_path() : victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, NoGroup), 0);
        const fs::path output = c.OnTheWay ? link / "victim" : link;

        CliIo io;
        io.AsNobody = c.RunAsNobody;
        const CliRun run = RunCli({"-f", "1", "-o", output.string(), (dir / "a.txt").string()}, io);
        if (c.Followed) {
            EXPECT_EQ(run.ExitCode, 0) << run.Err;
            EXPECT_EQ(ReadBytes(victim), WindowsWord);
        } else {
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_EQ(run.Err, "zelmora-convert: " + output.string() + ": cannot create: refused: a symbolic link in a "
                               "folder anyone may write to (sticky, like /tmp), owned neither by you nor by the "
                               "folder's owner\n");
            EXPECT_EQ(ReadBytes(victim), Victim);
        }
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// A new copy is as private as its input (its permission bits under the
// umask, as cp gives them, never set-user-id); a join gets only the bits all
// its files share.
TEST(CliLinkSafety, ANewCopyTakesItsInputsPermissionBitsUnderTheUmask)
{
    for (const int umask : {022, 077}) {
        for (const unsigned mode : {0600u, 0640u, 0755u, 06755u}) {   // never set-user-id or set-group-id
            for (const char* option : {"--beside", "-d", "-o"}) {
                SCOPED_TRACE(std::string(option) + " mode " + std::to_string(mode) + " umask " + std::to_string(umask));
                TempDir dir;
                const fs::path input = dir / "a.txt";
                WriteBytes(input, NafithaWord);
                ASSERT_EQ(::chmod(input.c_str(), mode), 0);
                fs::create_directory(dir / "out");
                std::vector<std::string> args = {"-f", "1", option};
                fs::path copy = dir / "w_a.txt";
                if (std::string(option) == "-d") {
                    args.push_back((dir / "out").string());
                    copy = dir / "out" / "a.txt";
                } else if (std::string(option) == "-o") {
                    copy = dir / "copy.txt";
                    args.push_back(copy.string());
                }
                args.push_back(input.string());
                CliIo io;
                io.Umask = umask;
                const CliRun run = RunCli(args, io);
                EXPECT_EQ(run.ExitCode, 0) << run.Err;
                EXPECT_EQ(ReadBytes(copy), WindowsWord);
                EXPECT_EQ(ModeOf(copy), mode & 0777 & ~static_cast<unsigned>(umask));
            }
        }
    }

    TempDir dir;
    WriteBytes(dir / "open.txt", NafithaWord);
    WriteBytes(dir / "secret.txt", NafithaWord);
    ASSERT_EQ(::chmod((dir / "open.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir / "secret.txt").c_str(), 0600), 0);
    CliIo io;
    io.Umask = 022;
    CliRun run = RunCli({"-f", "1", "-o", (dir / "joined.txt").string(), (dir / "open.txt").string(),
                         (dir / "secret.txt").string()}, io);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ModeOf(dir / "joined.txt"), 0600u);

    // A file that is replaced keeps its own bits.
    WriteBytes(dir / "kept.txt", Victim);
    ASSERT_EQ(::chmod((dir / "kept.txt").c_str(), 0664), 0);
    run = RunCli({"-f", "1", "-o", (dir / "kept.txt").string(), (dir / "secret.txt").string()}, io);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ModeOf(dir / "kept.txt"), 0664u);
}

// A standard stream closed at start is held on /dev/null: a name that leads
// to it must fail, not write into /dev/null (or read nothing) and succeed.
TEST(CliLinkSafety, AStreamClosedAtStartFailsThroughAnyOfItsNames)
{
    TempDir dir;
    const std::string a = (dir / "a.txt").string();
    WriteBytes(a, NafithaWord);
    struct Case {
        std::vector<std::string> Args;
        int Closed;   // the descriptor closed at start
        const char* Says;
    };
    const std::string out = "cannot write: it is standard output (descriptor 1), which was closed when the program "
                            "started\n";
    const std::string in = "cannot open: it is standard input (descriptor 0), which was closed when the program "
                           "started\n";
    const Case cases[] = {
        {{"-f", "1", a, "-o", "/dev/stdout"}, 1, out.c_str()},
        {{"-f", "1", a, "-o", "/dev/fd/1"}, 1, out.c_str()},
        {{"-f", "1", a, "-o", "/proc/self/fd/1"}, 1, out.c_str()},
        {{"-f", "1", a, "-o", "/dev/stderr"}, 2, nullptr},
        {{"-f", "1", "/dev/stdin"}, 0, in.c_str()},
        {{"--detect", "/dev/fd/0"}, 0, in.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[c.Args.size() - 1] + " closed " + std::to_string(c.Closed));
        CliIo io;
        io.Out = c.Closed == 1 ? OutputTo::Closed : OutputTo::Capture;
        io.ErrClosed = c.Closed == 2;
        io.InClosed = c.Closed == 0;
        const CliRun run = RunCli(c.Args, io);
        EXPECT_EQ(run.ExitCode, 1);
        if (c.Says) {   // the name is the last argument
            EXPECT_EQ(run.Err, "zelmora-convert: " + c.Args.back() + ": " + c.Says);
        }
        EXPECT_EQ(run.Out, "");
    }
}
