#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelmora::cli {

// Work above either limit shows a progress bar, when standard error is a terminal.
inline constexpr std::uint64_t ProgressMinBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t ProgressMinFiles = 20;

// A one-line progress bar redrawn in place on a terminal:
//   [##########..........]  50%  128.0 of 256.0 MiB  3/25 files
// Disabled, every call does nothing.
class ProgressBar {
public:
    ProgressBar() = default;
    ProgressBar(int Fd, std::uint64_t TotalBytes, std::size_t TotalFiles);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Whether work of this size, written to standard error on Fd, gets a bar.
    static bool Wanted(int Fd, std::uint64_t TotalBytes, std::size_t TotalFiles);

    bool Enabled() const { return fd_ >= 0; }
    void AddBytes(std::uint64_t Bytes);
    void FileDone();
    // Removes the bar from its line, so a message can be written there; the
    // next update draws it again.
    void Clear();
    // Removes the bar for good.
    void Finish();

    // The line for the given state, without the carriage return (for tests).
    static std::string Render(std::uint64_t DoneBytes, std::uint64_t TotalBytes, std::size_t DoneFiles,
                              std::size_t TotalFiles, std::size_t Columns);

private:
    void Draw(bool Force);

    int fd_ = -1;
    std::uint64_t totalBytes_ = 0;
    std::size_t totalFiles_ = 0;
    std::uint64_t doneBytes_ = 0;
    std::size_t doneFiles_ = 0;
    bool shown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace zelmora::cli
