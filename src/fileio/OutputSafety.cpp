/*
 * Walks a destination path one name at a time to find symbolic links that anyone could have
 * planted in a world-writable sticky folder, and sweeps a folder of hidden temporary outputs left
 * behind by a killed run. LinkMayBeFollowed keeps a stack of names still to resolve and the path
 * resolved so far, pushing each link's target back onto the stack. RemoveStaleTemporaryFiles
 * records each folder it sweeps by device and inode, under a mutex, so later outputs into the same
 * folder skip the scan. ForgetCleanedFolders empties that record.
 */
#include "OutputSafety.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::detail {
namespace {

// One day in seconds: a matching file whose modification time is older than now minus this counts
// as stale.
constexpr time_t StaleAfterSeconds = 24 * 60 * 60;

bool IsHiddenTemporaryName(std::string_view name)
{
    const std::string_view prefix(HiddenPrefix);
    // The length must match exactly: the prefix's 9 characters plus 6 give 15, so ".zelmora-abc12"
    // (14 characters) is rejected.
    if (name.size() != prefix.size() + HiddenSuffixLength || !name.starts_with(prefix))
        return false;
    for (const char c : name.substr(prefix.size())) {
        // Ranges are compared directly, so the result does not depend on the locale.
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

std::mutex g_cleanedMutex;
// Keyed by device and inode, so two spellings of one folder share a single entry.
std::set<std::pair<dev_t, ino_t>> g_cleaned;   // the folders cleaned by this process

} // namespace

bool LinkMayBeFollowed(const std::string& Dest, FileError* Error)
{
    // Resolves Dest one name at a time, as the kernel does, checking each
    // link met on the way where it lies.
    std::vector<std::string> pending;   // the names still to walk, the next one last
    // Splits a path into names, dropping the root and the empty name a trailing slash leaves, and
    // stacks them reversed: "a/b" pushes "b" then "a", so "a" is popped first.
    const auto push = [&pending](const std::string& path) {
        std::vector<std::string> names;
        for (const auto& part : std::filesystem::path(path))
            if (part != "/" && !part.empty())
                names.push_back(part.string());
        pending.insert(pending.end(), names.rbegin(), names.rend());
    };
    std::filesystem::path walked = Dest.starts_with('/') ? "/" : ".";
    push(Dest);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".")
            continue;
        const std::filesystem::path next = walked / name;
        struct stat link {};
        // ".." is never lstat'ed and is appended literally, so later lookups of walked resolve it
        // through the real folder.
        if (name == ".." || ::lstat(next.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            walked = name == ".." ? walked / name : next;   // not a link (or nothing there): the open decides
            continue;
        }
        struct stat dir {};
        // walked is still the folder that holds the link here, because next was not assigned to
        // it.
        if (::stat(walked.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH)
            && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            if (Error) {
                Error->Errno = EACCES;
                Error->Own = FileReason::PlantedLink;
            }
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(next.c_str(), target, sizeof target);
        // readlink does not add a null terminator, and a result that fills the whole buffer may be
        // cut short. More than 40 links in all is taken as a loop.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target || ++links > 40)
            return true;   // unreadable, or a loop: the open reports it
        const std::string to(target, static_cast<std::size_t>(n));
        // A relative target resolves from the link's own folder, which walked still is; an
        // absolute one restarts at the root.
        if (to.starts_with('/'))
            walked = "/";
        push(to);
    }
    return true;
}

void ForgetCleanedFolders()
{
    const std::lock_guard lock(g_cleanedMutex);
    g_cleaned.clear();
}

void RemoveStaleTemporaryFiles(const std::string& Folder)
{

    const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat folder {};
    if (::fstat(fd, &folder) != 0) {
        ::close(fd);
        return;
    }
    {
        const std::lock_guard lock(g_cleanedMutex);
        // The folder is recorded before its scan, so a scan that stops early is not retried in
        // this process.
        if (!g_cleaned.insert({folder.st_dev, folder.st_ino}).second) {
            ::close(fd);
            return;
        }
    }
    // From here on closedir closes fd, yet fd stays valid for fstatat and unlinkat while dir is
    // open.
    DIR* dir = ::fdopendir(fd);   // owns fd from here
    if (!dir) {
        ::close(fd);
        return;
    }
    const time_t before = ::time(nullptr) - StaleAfterSeconds;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsHiddenTemporaryName(entry->d_name))
            continue;
        struct stat st {};
        // Not following links, so a link bearing the hidden name is seen as itself, is not
        // regular, and is kept.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Only regular files owned by the effective user and past the cutoff are removed; a failed
        // unlink is ignored.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < before)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace zelmora::detail
