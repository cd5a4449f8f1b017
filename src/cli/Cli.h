#pragma once

namespace zelmora::cli {

// The whole of zelmora-convert: parses the arguments, converts, and returns
// the exit status (0 all converted, 1 any failure, 2 usage error).
int RunCli(int argc, const char* const* argv);

} // namespace zelmora::cli
