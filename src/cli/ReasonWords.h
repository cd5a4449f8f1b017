#pragma once

// The command line's words for why a file service failed.

#include "uFileRourtin.h"

#include <string>

namespace zelmora::cli {

// Error's reason in English ("no such file or folder"); the system's own
// words for an errno this program has none for.
std::string Words(const FileError& Error);

} // namespace zelmora::cli
