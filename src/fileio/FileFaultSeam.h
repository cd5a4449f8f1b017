#pragma once

// The file services' test faults, shared by their source files.

#include "uFileRourtin.h"

namespace zelmora::detail {

const FileFaults& CurrentFileFaults();

} // namespace zelmora::detail
