#pragma once

#include "uFileRourtin.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// The folders on the way from a root folder down to one under it, each open
// from the one above (openat), so a path of any length is reached and no
// symbolic link on the way is followed unless asked. Consecutive files in one
// folder share the open chain: only the part that differs is opened again.
class FolderChain {
public:
    // The folder Relative ("a/b", or empty for Root itself) under Root. With
    // Create, missing folders are made (mkdirat). Unless FollowLinks, a link
    // on the way is refused with a reason. The descriptor stays open until
    // the next call; -1 with Error set on failure, and Where the path under
    // Root of the folder that failed.
    int Open(const std::shared_ptr<const FileHandle>& Root, std::string_view Relative, bool FollowLinks,
             bool Create, FileError& Error, std::string& Where);

private:
    std::shared_ptr<const FileHandle> root_;
    bool followLinks_ = false;
    std::vector<std::string> names_;
    std::vector<FileHandle> folders_;
};

// The folder part of a path under a root ("a/b" of "a/b/c.txt"), and the
// last name ("c.txt").
std::string_view FolderPart(std::string_view Relative);
std::string_view NamePart(std::string_view Relative);

} // namespace zelmora
