#pragma once

// The command line's inputs walked (-r, -R), with what the walk could not
// take reported in words.

#include "FolderWalk.h"
#include "Reporter.h"

#include <string>
#include <vector>

namespace zelmora::cli {

std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, const WalkOptions& Options,
                                    Reporter& Errors);

} // namespace zelmora::cli
