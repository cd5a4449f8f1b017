#pragma once

// Walking the inputs of a run: folders among them replaced by the files
// under them, by descriptor, as values a front end reports.

#include "FolderChain.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

struct WalkOptions {
    bool Recursive = false;     // folders among the inputs are walked
    bool FollowLinks = false;   // and every symbolic link met inside them is followed
    // A name that stands for standard input: kept as it is, never looked at.
    std::string_view StandardInput = "-";
};

// What the walk met and could not take: the entry as shown, and why.
struct WalkProblem {
    enum class Kind {
        FolderUnreadable,   // a folder could not be listed (Error)
        FolderPartlyRead,   // a folder's listing broke off (Error); what was read is walked
        EntryUnreadable,    // an entry could not be looked at (Error)
        LinkUnreachable,    // what a followed link names cannot be reached (Error)
        FolderUnopened,     // a folder could not be opened (Error)
        LinkSkipped,        // a symbolic link inside a tree, not followed
        LoopSkipped,        // a link back to a folder it is in
    };
    Kind What = Kind::FolderUnreadable;
    std::string Shown;
    FileError Error;
};
using WalkProblems = std::function<void(const WalkProblem&)>;

struct WalkedInput {
    std::string Path;       // as shown: the name given, or the walked folder's name joined with Relative
    std::string Relative;   // under the folder it was found in; the file name for a named file
    // The walked folder, for a file found under one: the file is reached from
    // it by Relative, one folder at a time (its Path may be too long to open).
    std::shared_ptr<const FileHandle> Root;
    bool FollowLinks = false;                // a link on the way from Root is followed (FollowLinks)
    std::optional<FileIdentity> Identity;    // nothing when it could not be looked at
    std::uint64_t Size = 0;                  // of a regular file
    unsigned Mode = 0;                       // its permission bits
};

// The inputs as given, with each folder among them replaced by the files
// under it, in name order, when Recursive. As grep -r does, symbolic links
// named as inputs are followed and links met inside a folder are not (each is
// named on standard error as skipped); with FollowLinks every link is
// followed, as grep -R does, and a link back to a folder it is in is skipped,
// so a loop ends. FIFOs, devices and sockets inside folders are left out (a
// named one is kept: the user asked for it). Each entry that cannot be read
// or reached, and each link or loop skipped, goes to Problem. The walk goes
// by descriptors, so a tree of any depth is walked whole.
std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, const WalkOptions& Options,
                                    const WalkProblems& Problem);

// Opens a walked input for reading (a named one by its name; one found
// under a folder from that folder's descriptor, through Folders).
FileHandle OpenWalkedInput(const WalkedInput& Input, FolderChain& Folders, FileError& Error, OpenKind Kind,
                           ReadSharing Sharing);

} // namespace zelmora
