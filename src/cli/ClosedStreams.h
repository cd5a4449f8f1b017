#pragma once

#include "ConversionRun.h"

#include <optional>
#include <string>

namespace zelmora::cli {

// The reason an input or output named Name must fail: it stands for one of
// our standard streams (/dev/stdout, /dev/fd/1, /proc/self/fd/2...) that was
// closed when the program started, and is held open on /dev/null since.
// Nothing when Name is usable.
std::optional<std::string> ClosedStreamBehind(const std::string& Name, const StandardStreams& Streams);

} // namespace zelmora::cli
