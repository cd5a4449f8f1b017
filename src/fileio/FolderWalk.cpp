/*
 * Expands the run's inputs. With Recursive, each folder is handed to a TreeWalk that recurses by
 * descriptor; every other name becomes a single WalkedInput. TreeWalk lists each folder in sorted
 * order and follows or skips links by the option. It stops loops with a stack of device/inode
 * pairs of the folders above, and keeps only regular files. Problems go to the callback rather
 * than ending the walk. OpenWalkedInput later reopens a found file through a FolderChain from its
 * shared root.
 */
#include "FolderWalk.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora {
namespace {

FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), S_ISREG(st.st_mode)};
}

// A deep tree holds one descriptor per level while it is walked, and as many
// again on the way to its copies: the soft limit is raised to the hard one.
void AllowManyDescriptors()
{
    static bool raised = false;
    // std::exchange lets only the first call try to raise the limit; a failed setrlimit is neither
    // reported nor tried again.
    if (std::exchange(raised, true))
        return;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

class TreeWalk {
public:
    TreeWalk(std::string shownRoot, std::shared_ptr<const FileHandle> root, const WalkOptions& options,
             std::vector<WalkedInput>& out, const WalkProblems& problem)
        : shownRoot_(std::move(shownRoot)), root_(std::move(root)), options_(options), out_(out), problem_(problem)
    {
    }

    void Run()
    {
        struct stat st {};
        if (::fstat(root_->Fd(), &st) != 0) {
            Report(WalkProblem::Kind::FolderUnreadable, shownRoot_, errno);
            return;
        }
        // The root itself starts the ancestor stack, so a link back to it is caught as a loop.
        ancestors_.push_back({st.st_dev, st.st_ino});
        Walk(root_->Fd(), "");
    }

private:
    void Report(WalkProblem::Kind what, std::string shown, int err) const
    {
        if (problem_)
            problem_(WalkProblem{what, std::move(shown), FileError{err}});
    }

    std::string Shown(const std::string& relative) const
    {
        // The shown name joins the root as given with the relative path: "src" and "a/b.c" give
        // "src/a/b.c".
        return (std::filesystem::path(shownRoot_) / relative).string();
    }

    // The names in the folder open as fd, in byte order; false after
    // reporting a folder that cannot be read.
    bool Names(int fd, const std::string& relative, std::vector<std::string>& names)
    {
        // The walk holds O_PATH descriptors, which cannot be listed, so a readable descriptor to
        // "." is opened for readdir. fdopendir takes it over, and it is closed here only when
        // fdopendir fails.
        const int reader = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = reader < 0 ? nullptr : ::fdopendir(reader);
        if (!dir) {
            const int err = errno;
            if (reader >= 0)
                ::close(reader);
            Report(WalkProblem::Kind::FolderUnreadable, Shown(relative), err);
            return false;
        }
        for (;;) {
            // A null readdir means either the end or an error, and only errno tells them apart, so
            // errno is cleared before each call.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        const int err = errno;
        ::closedir(dir);
        // Byte order is the same on every run whatever order the folder returns. A partial listing
        // is sorted too, because the caller still walks it.
        std::sort(names.begin(), names.end());
        if (err != 0) {
            Report(WalkProblem::Kind::FolderPartlyRead, Shown(relative), err);
            return false;
        }
        return true;
    }

    void Walk(int fd, const std::string& relative)
    {
        std::vector<std::string> names;
        Names(fd, relative, names);   // what could be read is still walked
        for (const std::string& name : names) {
            const std::string path = relative.empty() ? name : relative + "/" + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                Report(WalkProblem::Kind::EntryUnreadable, Shown(path), errno);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                if (!options_.FollowLinks) {
                    Report(WalkProblem::Kind::LinkSkipped, Shown(path), 0);
                    continue;
                }
                // When links are followed, the entry is looked at again through the link, and st
                // now describes its target.
                if (::fstatat(fd, name.c_str(), &st, 0) != 0) {
                    Report(WalkProblem::Kind::LinkUnreachable, Shown(path), errno);
                    continue;
                }
            }
            if (S_ISDIR(st.st_mode)) {
                const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
                // A folder on the ancestor stack is being walked above, and entering it would
                // recurse forever. Only ancestors count, so one folder reached by two side routes
                // is walked twice.
                if (std::find(ancestors_.begin(), ancestors_.end(), key) != ancestors_.end()) {
                    Report(WalkProblem::Kind::LoopSkipped, Shown(path), 0);
                    continue;
                }
                const FileHandle sub(::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC
                                                                    | (options_.FollowLinks ? 0 : O_NOFOLLOW)));
                if (!sub.IsOpen()) {
                    Report(WalkProblem::Kind::FolderUnopened, Shown(path), errno);
                    continue;
                }
                ancestors_.push_back(key);
                Walk(sub.Fd(), path);
                ancestors_.pop_back();
                continue;
            }
            // FIFOs, devices and sockets would block or mean nothing.
            if (S_ISREG(st.st_mode))
                out_.push_back({Shown(path), path, root_, options_.FollowLinks, IdentityOf(st),
                                static_cast<std::uint64_t>(st.st_size), static_cast<unsigned>(st.st_mode & 0777)});
        }
    }

    std::string shownRoot_;
    std::shared_ptr<const FileHandle> root_;
    const WalkOptions& options_;
    std::vector<WalkedInput>& out_;
    const WalkProblems& problem_;
    std::vector<std::pair<dev_t, ino_t>> ancestors_;
};

} // namespace

std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, const WalkOptions& Options,
                                    const WalkProblems& Problem)
{
    std::vector<WalkedInput> walked;
    for (const std::string& input : Inputs) {
        struct stat st {};
        // StandardInput is never stat'ed. A name that cannot be stat'ed is still passed on, with
        // no Identity, for the opener to report.
        const bool named = input != Options.StandardInput && ::stat(input.c_str(), &st) == 0;
        if (Options.Recursive && named && S_ISDIR(st.st_mode)) {
            AllowManyDescriptors();
            // A folder named on the command line is entered even through a link.
            auto root = std::make_shared<FileHandle>(::open(input.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!root->IsOpen()) {
                if (Problem)
                    Problem(WalkProblem{WalkProblem::Kind::FolderUnopened, input, FileError{errno}});
                continue;
            }
            // Each folder gets its own root descriptor, shared with every WalkedInput found under
            // it so they can be reopened later.
            TreeWalk(input, std::move(root), Options, walked, Problem).Run();
            continue;
        }
        // A single input keeps its name as Path and its last component as Relative, and has no
        // Root.
        WalkedInput one{input, std::filesystem::path(input).filename().string(), nullptr, true, std::nullopt, 0, 0};
        if (named) {
            one.Identity = IdentityOf(st);
            one.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
            one.Mode = static_cast<unsigned>(st.st_mode & 0777);
        }
        walked.push_back(std::move(one));
    }
    return walked;
}

FileHandle OpenWalkedInput(const WalkedInput& Input, FolderChain& Folders, FileError& Error, OpenKind Kind,
                           ReadSharing Sharing)
{
    Error = {};
    if (!Input.Root)
        return OpenForReading(Input.Path, &Error, Kind, Sharing);
    std::string where;
    // The folder part is reached without creating anything, reusing what the chain still has open
    // from the previous file.
    const int folder = Folders.Open(Input.Root, FolderPart(Input.Relative), Input.FollowLinks, false, Error, where);
    if (folder < 0)
        return {};
    // The folder descriptor stays valid only until the chain's next Open, so the file is opened
    // from it at once.
    return OpenForReadingAt(folder, std::string(NamePart(Input.Relative)), Input.FollowLinks, &Error, Kind, Sharing);
}

} // namespace zelmora
