#include "Reporter.h"

#include "CliOptions.h"
#include "ProgressBar.h"

#include <string>

#include <unistd.h>

namespace zelmora::cli {

void Reporter::Error(std::string_view File, std::string_view What)
{
    ++errors_;
    if (bar_)
        bar_->Clear();
    std::string line;
    line.append(ProgramName).append(": ").append(File).append(": ").append(What).append("\n");
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace zelmora::cli
