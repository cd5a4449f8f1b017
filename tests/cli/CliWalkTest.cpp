// -r walks a tree as grep -r does (links inside it skipped, each named),
// -R as grep -R (every link followed, loops left), at any depth, and every
// entry it cannot reach is an error.

#include "CliRunner.h"
#include "DbaseTables.h"
#include "Fixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelmora::clitest;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

// The regular files under folder, as paths under it, with their mode.
std::vector<std::string> Tree(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(entry.status().permissions()));
            files.push_back(entry.path().lexically_relative(folder).string() + " " + mode);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A tree with a file of each kind a walk meets, and links out of it.
struct LinkedTree {
    TempDir dir;
    fs::path tree = dir / "tree";
    fs::path out = dir / "out";
    LinkedTree()
    {
        fs::create_directories(tree / "sub");
        fs::create_directories(dir / "outside" / "folder");
        fs::create_directory(out);
        WriteBytes(tree / "a.txt", NafithaWord);
        WriteBytes(tree / "sub" / "b.txt", NafithaWord);
        WriteBytes(dir / "outside" / "secret.txt", NafithaWord);
        ::chmod((dir / "outside" / "secret.txt").c_str(), 0600);
        WriteBytes(dir / "outside" / "folder" / "o.txt", NafithaWord);
        ::chmod((tree / "a.txt").c_str(), 0644);
        ::chmod((tree / "sub" / "b.txt").c_str(), 0644);
        ::chmod((dir / "outside" / "folder" / "o.txt").c_str(), 0644);
        fs::create_symlink("../outside/secret.txt", tree / "secret.txt");
        fs::create_symlink("../outside/folder", tree / "elsewhere");
        fs::create_symlink("..", tree / "sub" / "loop");
        fs::create_symlink("nowhere", tree / "dangling");
        fs::create_directory_symlink(tree, dir / "treelink");
    }
};

// Runs Visit on the folder at the end of names under root, through
// descriptors (the path may be longer than PATH_MAX).
void ForDeepFolder(const fs::path& root, const std::vector<std::string>& names, const std::function<void(int)>& visit)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0) << name;
        fd = next;
    }
    visit(fd);
    ::close(fd);
}

std::string ReadAt(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    std::string text(64, '\0');
    const ssize_t n = fd < 0 ? -1 : ::read(fd, text.data(), text.size());
    if (fd >= 0)
        ::close(fd);
    return n < 0 ? "(none)" : text.substr(0, static_cast<std::size_t>(n));
}

// Removes everything under folder (open as fd) one level at a time.
void RemoveUnder(int fd)
{
    DIR* dir = ::fdopendir(::dup(fd));
    std::vector<std::pair<std::string, bool>> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back({name, entry->d_type == DT_DIR});
    }
    ::closedir(dir);
    for (const auto& [name, folder] : names) {
        if (folder) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            RemoveUnder(sub);
            ::close(sub);
        }
        ::unlinkat(fd, name.c_str(), folder ? AT_REMOVEDIR : 0);
    }
}

} // namespace

// Links inside the tree are skipped with -r (one line each) and followed
// with -R, which copies what they lead to (a secret stays 0600) and leaves
// a loop; a link named on the command line is followed either way.
TEST(CliWalk, LinksInsideATreeAreSkippedByMinusRAndFollowedByMinusCapitalR)
{
    struct Case {
        const char* Option;
        const char* Input;
        int Exit;
        std::vector<std::string> Copies;
        std::vector<std::string> Says;   // under the input: what standard error says, one line each
    };
    const std::string skipped = ": skipped: a symbolic link inside the tree (-R follows them)";
    const Case cases[] = {
        {"-r", "tree", 0, {"a.txt 644", "sub/b.txt 644"},
         {"dangling" + skipped, "elsewhere" + skipped, "secret.txt" + skipped, "sub/loop" + skipped}},
        {"-r", "treelink", 0, {"a.txt 644", "sub/b.txt 644"},
         {"dangling" + skipped, "elsewhere" + skipped, "secret.txt" + skipped, "sub/loop" + skipped}},
        {"-R", "tree", 1, {"a.txt 644", "elsewhere/o.txt 644", "secret.txt 600", "sub/b.txt 644"},
         {"dangling: cannot reach what the link names: no such file or folder",
          "sub/loop: skipped: it leads back to a folder it is in (a loop)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Option) + " " + c.Input);
        LinkedTree t;
        const std::string input = (t.dir / c.Input).string();
        CliIo io;
        io.Umask = 022;
        const CliRun run = RunCli({"-f", "1", c.Option, "-d", t.out.string(), input}, io);
        EXPECT_EQ(run.ExitCode, c.Exit) << run.Err;
        EXPECT_EQ(Tree(t.out), c.Copies);
        std::string says;
        for (const std::string& line : c.Says)
            says += "zelmora-convert: " + input + "/" + line + "\n";
        EXPECT_EQ(run.Err, says);
        EXPECT_EQ(ReadBytes(t.out / "a.txt"), WindowsWord);

        const CliRun detect = RunCli({"--detect", c.Option, input});
        EXPECT_EQ(detect.ExitCode, c.Exit);
        EXPECT_EQ(std::count(detect.Out.begin(), detect.Out.end(), '\n'), static_cast<long>(c.Copies.size()));
    }
}

// An entry the walk cannot reach is a line naming it and exit status 1, the
// rest of the tree still converted.
TEST(CliWalk, WhatTheWalkCannotReadIsAnError)
{
    if (!CanRunAsNobody())
        GTEST_SKIP() << "a folder closed to the runner needs a second user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path tree = dir / "tree";
    fs::create_directories(tree / "locked");
    fs::create_directories(tree / "shut");
    WriteBytes(tree / "a.txt", NafithaWord);
    WriteBytes(tree / "locked" / "hidden.txt", NafithaWord);
    WriteBytes(tree / "shut" / "closed.txt", NafithaWord);
    ::chmod(tree.c_str(), 0755);
    ::chmod((tree / "a.txt").c_str(), 0644);
    ::chmod((tree / "locked").c_str(), 0700);                      // not even listed
    ::chmod((tree / "shut").c_str(), 0755);
    ::chmod((tree / "shut" / "closed.txt").c_str(), 0600);          // listed, not readable
    CliIo io;
    io.AsNobody = true;
    const CliRun run = RunCli({"--detect", "-r", tree.string()}, io);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "zelmora-convert: " + tree.string() + "/locked: cannot read the folder: permission denied\n"
                       "zelmora-convert: " + tree.string() + "/shut/closed.txt: cannot open: permission denied\n");
    EXPECT_TRUE(run.Out.ends_with("\t" + (tree / "a.txt").string() + "\n")) << run.Out;
}

// A tree deeper than PATH_MAX is walked whole: its deepest file is
// detected, copied beside itself and mirrored under -d.
TEST(CliWalk, ATreeDeeperThanPathMaxIsWalkedWhole)
{
    TempDir dir;
    const std::vector<std::string> names(21, std::string(200, 'd'));
    ASSERT_GT(names.size() * 201, static_cast<std::size_t>(PATH_MAX));
    fs::create_directory(dir / "tree");
    fs::create_directory(dir / "out");
    int fd = ::open((dir / "tree").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& name : names) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    const auto writeAt = [fd](const char* name, const std::vector<std::uint8_t>& bytes) {
        const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(file);
    };
    writeAt("deep.txt", NafithaWord);
    // A table there finds its memo file by its folder, not by its path.
    using namespace zelmora::testing::dbf;
    MemoMaker memo(MemoMaker::Kind::FoxPro);
    const std::uint32_t block = memo.Add(NafithaWord);
    writeAt("t.dbf", MakeTable(0xF5, {{Of("M"), 'M', 10}}, {{false, {Block10(block)}}}));
    writeAt("t.fpt", memo.File());
    ::close(fd);
    const std::string tree = (dir / "tree").string();

    CliRun run = RunCli({"--detect", "-r", tree});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("/deep.txt\n"), std::string::npos) << run.Out.size();
    EXPECT_GT(run.Out.size(), static_cast<std::size_t>(PATH_MAX));

    run = RunCli({"-f", "1", "-r", "-d", (dir / "out").string(), tree});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err.find("no memo file"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("t.fpt: converted with its table"), std::string::npos) << run.Err;
    run = RunCli({"-f", "1", "-r", "--beside", tree});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err.find("no memo file"), std::string::npos) << run.Err;
    const std::string converted(WindowsWord.begin(), WindowsWord.end());
    ForDeepFolder(dir / "out", names, [&](int fd) { EXPECT_EQ(ReadAt(fd, "deep.txt"), converted); });
    ForDeepFolder(dir / "tree", names, [&](int fd) { EXPECT_EQ(ReadAt(fd, "w_deep.txt"), converted); });
    ForDeepFolder(dir / "out", names, [&](int fd) { EXPECT_NE(ReadAt(fd, "t.fpt"), "(none)"); });
    ForDeepFolder(dir / "tree", names, [&](int fd) { EXPECT_NE(ReadAt(fd, "w_t.fpt"), "(none)"); });

    // The temporary folder's own removal takes paths: empty it by descriptor.
    for (const char* top : {"tree", "out"})
        ForDeepFolder(dir / top, {}, RemoveUnder);
}
