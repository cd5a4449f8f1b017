#pragma once

#include "CliOptions.h"
#include "FolderChain.h"
#include "InputWalk.h"

#include <memory>
#include <optional>
#include <string>

namespace zelmora::cli {

// Where one input's copy goes: a name in a folder open as a descriptor.
struct CopyPlace {
    int Folder = -1;         // valid until the next Find
    std::string Leaf;        // the copy's own name in it
};

// The folders the copies of --beside and -d go into, reached by descriptor:
// under -d each folder of a walked tree is mirrored (made where missing) one
// level at a time from the output folder; under --beside a walked file's
// copy goes into its folder as reached from the named one. Either way a
// symbolic link on the way is refused, never followed.
class CopyPlaces {
public:
    explicit CopyPlaces(const CliOptions& Options) : options_(Options) {}

    // Opens the output folder of -d (the one the user named: a link to it is
    // followed). False with Error set when it cannot be opened.
    bool OpenOutputFolder(FileError& Error);

    // The place of Input's copy, or nothing with Error set and Shown the name
    // to report (a folder that could not be made or entered).
    std::optional<CopyPlace> Find(const WalkedInput& Input, FileError& Error, std::string& Shown);

private:
    const CliOptions& options_;
    std::shared_ptr<const FileHandle> outputFolder_;
    FolderChain chain_;
    FileHandle besideFolder_;   // a named input's folder, under --beside
};

} // namespace zelmora::cli
