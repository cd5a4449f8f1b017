// Outputs named by the program itself (OutputFile::CreateIn) and the hidden
// temporary files a killed run leaves where files cannot be made unnamed.

#include "uFileRourtin.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelmora;
using zelmora::testing::ReadBytes;
using zelmora::testing::TempDir;
using zelmora::testing::WriteBytes;

namespace fs = std::filesystem;

namespace {

const std::vector<std::uint8_t> New = {'n', 'e', 'w'};
const std::vector<std::uint8_t> Old = {'o', 'l', 'd'};

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void Age(const fs::path& file, int days)
{
    const timespec when[2] = {{std::time(nullptr) - days * 86400 - 60, 0}, {std::time(nullptr) - days * 86400 - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), when, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// A copy's name in a folder open as a descriptor: written new or replacing a
// file, never through a link (refused, the link and its target as they
// were), with or without unnamed files.
TEST(OutputInFolder, WritesByTheFoldersDescriptorAndNeverThroughALink)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden name" : "unnamed");
        FileFaults faults;
        faults.NoUnnamedFiles = named;
        SetFileFaultsForTesting(faults);
        TempDir dir;
        WriteBytes(dir / "victim", Old);
        WriteBytes(dir / "old", Old);
        ::chmod((dir / "old").c_str(), 0640);
        fs::create_symlink(dir / "victim", dir / "link");
        const FileHandle folder(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        for (const char* leaf : {"new", "old"}) {
            OutputFile out = OutputFile::CreateIn(folder.Fd(), leaf, nullptr, 0600);
            ASSERT_TRUE(out.IsOpen());
            ASSERT_TRUE(WriteFile(out.Handle(), New.data(), New.size()));
            ASSERT_TRUE(out.Commit());
            EXPECT_EQ(ReadBytes(dir / leaf), New);
        }
        struct stat st {};
        ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u & ~CurrentUmask());
        ASSERT_EQ(::stat((dir / "old").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);

        FileError error;
        OutputFile refused = OutputFile::CreateIn(folder.Fd(), "link", &error);
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(error.Errno, ELOOP);
        EXPECT_TRUE(fs::is_symlink(dir / "link"));
        EXPECT_EQ(ReadBytes(dir / "victim"), Old);
        EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"link", "new", "old", "victim"}));
    }
    SetFileFaultsForTesting({});
}

// Where files cannot be unnamed, an output first removes the hidden
// temporary files in its folder that are the user's own and a day old;
// nothing else. (In a child: each folder is cleaned once a process.)
TEST(OutputInFolder, StaleHiddenFilesOfTheUserAreRemovedNothingElse)
{
    TempDir dir;
    TempDir other;
    const std::vector<std::string> kept = {
        ".zelmora-Fresh1",     // a running conversion's
        ".zelmora-short",      // not the pattern
        ".zelmora-toolong1",   // not the pattern
        ".zelmora-dir123",     // a folder
        "notes.txt",
    };
    for (const std::string& name : kept) {
        if (name == ".zelmora-dir123")
            fs::create_directory(dir / name);
        else
            WriteBytes(dir / name, Old);
        if (name != ".zelmora-Fresh1")
            Age(dir / name, 3);
    }
    WriteBytes(dir / ".zelmora-Stale1", Old);
    Age(dir / ".zelmora-Stale1", 2);
    WriteBytes(other / ".zelmora-Stale2", Old);   // another folder
    Age(other / ".zelmora-Stale2", 2);
    std::vector<std::string> expected = kept;
    if (::geteuid() == 0) {   // another user's stays
        WriteBytes(dir / ".zelmora-Their1", Old);
        ASSERT_EQ(::chown((dir / ".zelmora-Their1").c_str(), 1234, 1234), 0);
        Age(dir / ".zelmora-Their1", 2);
        expected.push_back(".zelmora-Their1");
    }
    expected.push_back("out");
    std::sort(expected.begin(), expected.end());

    const pid_t child = ::fork();
    if (child == 0) {
        FileFaults faults;
        faults.NoUnnamedFiles = true;
        SetFileFaultsForTesting(faults);
        OutputFile out = OutputFile::Create((dir / "out").string());
        const bool ok = out.IsOpen() && WriteFile(out.Handle(), New.data(), New.size()) && out.Commit();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(NamesIn(dir.path()), expected);
    EXPECT_EQ(NamesIn(other.path()), std::vector<std::string>{".zelmora-Stale2"});
}
