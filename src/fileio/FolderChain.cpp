/*
 * Reaches a folder under a root descriptor one name at a time with openat, and keeps the opened
 * chain between calls. Split breaks the relative path into names. Open then compares those names
 * with the ones already open and reopens only from the first that differs. The kept chain belongs
 * to one root and one link rule, so a change of either drops it.
 */
#include "FolderChain.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora {
namespace {

std::vector<std::string> Split(std::string_view relative)
{
    std::vector<std::string> names;
    while (!relative.empty()) {
        const std::size_t slash = relative.find('/');
        const std::string_view name = relative.substr(0, slash);
        // Empty names from doubled, leading or trailing slashes are dropped: "a//b/" gives
        // {"a","b"}, and "" gives no names.
        if (!name.empty())
            names.emplace_back(name);
        if (slash == std::string_view::npos)
            break;
        relative.remove_prefix(slash + 1);
    }
    return names;
}

} // namespace

std::string_view FolderPart(std::string_view Relative)
{
    const std::size_t slash = Relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : Relative.substr(0, slash);
}

std::string_view NamePart(std::string_view Relative)
{
    const std::size_t slash = Relative.rfind('/');
    return slash == std::string_view::npos ? Relative : Relative.substr(slash + 1);
}

int FolderChain::Open(const std::shared_ptr<const FileHandle>& Root, std::string_view Relative, bool FollowLinks,
                      bool Create, FileError& Error, std::string& Where)
{
    Error = {};
    // Root is compared by pointer, so only the same FileHandle object keeps the chain.
    if (Root != root_ || FollowLinks != followLinks_) {
        root_ = Root;
        followLinks_ = FollowLinks;
        names_.clear();
        folders_.clear();
    }
    const std::vector<std::string> names = Split(Relative);
    std::size_t same = 0;
    // After "a/b", a call for "a/c" stops with same = 1: the chain is cut back to {a}, and only c
    // is opened, from a's descriptor.
    while (same < names.size() && same < names_.size() && names[same] == names_[same])
        ++same;
    names_.resize(same);
    folders_.resize(same);

    for (std::size_t i = same; i < names.size(); ++i) {
        const int parent = i == 0 ? root_->Fd() : folders_[i - 1].Fd();
        const char* name = names[i].c_str();
        if (Create && ::mkdirat(parent, name, 0777) != 0 && errno != EEXIST) {
            Error.Errno = errno;
        } else {
            FileHandle folder(
                ::openat(parent, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (FollowLinks ? 0 : O_NOFOLLOW)));
            if (folder.IsOpen()) {
                names_.push_back(names[i]);
                folders_.push_back(std::move(folder));
                continue;
            }
            Error.Errno = errno;
            struct stat st {};
            // Without following, a failed open is checked for a link. Whatever openat reported, a
            // link there becomes ELOOP with LinkOnTheWay.
            if (!FollowLinks && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                Error.Errno = ELOOP;
                Error.Own = FileReason::LinkOnTheWay;
            }
        }
        // Where is the path up to and including the failing folder, e.g. "a/b" when b of "a/b/c"
        // fails. The folders opened before it stay in the chain for the next call.
        Where.clear();
        for (std::size_t j = 0; j <= i; ++j)
            Where += (j == 0 ? "" : "/") + names[j];
        return -1;
    }
    return names_.empty() ? root_->Fd() : folders_.back().Fd();
}

} // namespace zelmora
