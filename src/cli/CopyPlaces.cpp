#include "CopyPlaces.h"

#include "CopyName.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>

namespace zelmora::cli {

bool CopyPlaces::OpenOutputFolder(FileError& Error)
{
    auto folder = std::make_shared<FileHandle>(OpenFolder(options_.OutputDir, &Error));
    if (!folder->IsOpen())
        return false;
    outputFolder_ = std::move(folder);
    return true;
}

std::optional<CopyPlace> CopyPlaces::Find(const WalkedInput& Input, FileError& Error, std::string& Shown)
{
    Error = {};
    const std::string name(NamePart(Input.Relative));
    if (name.empty()) {
        Error.Errno = EISDIR;
        Shown = Input.Path;
        return std::nullopt;
    }
    std::string where;
    if (options_.Mode == OutputMode::Beside) {
        if (Input.Root) {
            // Next to a file found in a walked folder: that folder, reached
            // from the named one without a link (-R reads through links, but
            // writes no copy into a folder a link leads to).
            const int folder = chain_.Open(Input.Root, FolderPart(Input.Relative), false, false, Error, where);
            if (folder < 0) {
                Shown = (std::filesystem::path(Input.Path).parent_path()).string();
                return std::nullopt;
            }
            return CopyPlace{folder, CopyLeaf(name)};
        }
        // A named file's folder is the one its name leads to.
        std::filesystem::path parent = std::filesystem::path(Input.Path).parent_path();
        if (parent.empty())
            parent = ".";
        besideFolder_ = OpenFolder(parent.string(), &Error);
        if (!besideFolder_.IsOpen()) {
            Shown = parent.string();
            return std::nullopt;
        }
        return CopyPlace{besideFolder_.Fd(), CopyLeaf(name)};
    }

    // -d: the tree under a walked folder is mirrored.
    const bool mirrored = options_.Recursive && Input.Root;
    const int folder = chain_.Open(outputFolder_, mirrored ? FolderPart(Input.Relative) : std::string_view(), false,
                                   true, Error, where);
    if (folder < 0) {
        Shown = (std::filesystem::path(options_.OutputDir) / where).string();
        return std::nullopt;
    }
    return CopyPlace{folder, name};
}

} // namespace zelmora::cli
