/*
 * Two guards around writing output files. LinkMayBeFollowed walks a chain of symbolic links from
 * the destination. It refuses a link that sits in a sticky, world-writable folder and belongs to
 * neither the current user nor that folder's owner. RemoveStaleTemporaryFiles sweeps a folder once
 * per process, deleting leftover hidden-name temporaries that belong to the current user and are
 * over a day old. ForgetCleanedFolders lets the next call sweep again.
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

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::detail {
namespace {

constexpr const char* PlantedLinkWhy
    = "refused: a symbolic link in a folder anyone may write to (sticky, like /tmp), owned neither by you "
      "nor by the folder's owner";
constexpr time_t StaleAfterSeconds = 24 * 60 * 60;

// Matches exactly HiddenPrefix followed by HiddenSuffixLength ASCII letters or digits; any other
// length or character is left alone.
bool IsHiddenTemporaryName(std::string_view name)
{
    const std::string_view prefix(HiddenPrefix);
    if (name.size() != prefix.size() + HiddenSuffixLength || !name.starts_with(prefix))
        return false;
    for (const char c : name.substr(prefix.size())) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

std::mutex g_cleanedMutex;
// Folders are keyed by device and inode, so two paths naming the same folder are swept once; the
// mutex guards only this set.
std::set<std::pair<dev_t, ino_t>> g_cleaned;   // the folders cleaned by this process

} // namespace

bool LinkMayBeFollowed(const std::string& Dest, FileError* Error)
{
    std::filesystem::path path(Dest);
    // At most 40 links are followed; a longer chain is left to the open.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true;   // not a link (or nothing there): the open decides
        std::filesystem::path folder = path.parent_path();
        if (folder.empty())
            folder = ".";
        struct stat dir {};
        // When the folder cannot be examined, the link is not refused and the walk goes on.
        if (::stat(folder.c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH)
            && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid) {
            if (Error) {
                Error->Errno = EACCES;
                Error->Why = PlantedLinkWhy;
            }
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        // An unreadable link, or a target too long for the buffer, ends the walk without refusal.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
            return true;
        const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
        // A relative target is resolved from the link's own folder: a link /tmp/a pointing to b
        // continues at /tmp/b.
        path = next.is_absolute() ? next : folder / next;
    }
    return true;   // a loop: the open refuses it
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
        // Inserted before the listing, so a folder whose fdopendir fails is not tried again until
        // ForgetCleanedFolders.
        if (!g_cleaned.insert({folder.st_dev, folder.st_ino}).second) {
            ::close(fd);
            return;
        }
    }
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
        // Examines the entry itself rather than what it points to, so a symbolic link with a
        // matching name is never removed.
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Only regular files of the current user whose modification time is more than
        // StaleAfterSeconds in the past are unlinked.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_mtime < before)
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace zelmora::detail
