/*
 * Writes a whole string to a descriptor, looping over partial writes and retrying after EINTR.
 */
#include "WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace zelmora::cli {

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error, or a write of zero bytes, ends the loop silently and leaves the rest
        // unwritten.
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace zelmora::cli
