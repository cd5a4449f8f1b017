#pragma once

#include <string_view>

namespace zelmora::cli {

class ProgressBar;

// Writes one line per failure to standard error: the program, the file and
// what went wrong. Moves a progress bar out of the way first.
class Reporter {
public:
    explicit Reporter(int Fd, ProgressBar* Bar = nullptr) : fd_(Fd), bar_(Bar) {}

    void SetProgressBar(ProgressBar* Bar) { bar_ = Bar; }
    void Error(std::string_view File, std::string_view What);
    // The same line for something worth knowing that is not a failure.
    void Note(std::string_view File, std::string_view What);
    int ErrorCount() const { return errors_; }

private:
    int fd_;
    ProgressBar* bar_;
    int errors_ = 0;
};

} // namespace zelmora::cli
