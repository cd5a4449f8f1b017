#pragma once

#include <string_view>

namespace zelmora::cli {

// Writes all of text to fd, going on after interrupted and partial writes.
// Messages and the progress bar use it: a stream that cannot take them does
// not stop the work, so a failure is not reported.
void WriteAll(int fd, std::string_view text);

} // namespace zelmora::cli
