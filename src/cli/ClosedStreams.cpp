/*
 * Tells whether a name refers to a standard stream that was closed at startup, so that using it
 * can be refused with a reason.
 */
#include "ClosedStreams.h"

#include "uFileRourtin.h"

namespace zelmora::cli {

std::optional<std::string> ClosedStreamBehind(const std::string& Name, const StandardStreams& Streams)
{
    static constexpr const char* Names[] = {"standard input", "standard output", "standard error"};
    const std::optional<int> fd = OwnDescriptorOf(Name);
    // Names that are not a descriptor of ours, descriptors above 2, and streams that were open at
    // startup are all usable.
    if (!fd || *fd < 0 || *fd > 2 || !Streams.WasClosed[static_cast<std::size_t>(*fd)])
        return std::nullopt;
    return std::string("it is ") + Names[*fd] + " (descriptor " + std::to_string(*fd)
           + "), which was closed when the program started";
}

} // namespace zelmora::cli
