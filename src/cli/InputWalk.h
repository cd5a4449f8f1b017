#pragma once

#include "Reporter.h"

#include <string>
#include <vector>

namespace zelmora::cli {

struct WalkedInput {
    std::string Path;       // to open
    std::string Relative;   // under the folder it was found in; the file name for a named file
};

// The inputs as given, with each folder among them replaced by the files
// under it, in name order, when Recursive. Symbolic links to files are
// inputs; links to folders are not followed, so a link loop ends nowhere.
// FIFOs, devices and sockets inside folders are left out (a named one is
// kept: the user asked for it). Each folder that cannot be read is reported.
std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, bool Recursive, Reporter& Errors);

} // namespace zelmora::cli
