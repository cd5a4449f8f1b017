/*
 * Draws a one-line progress bar on a terminal descriptor and keeps it current as bytes and files
 * complete. AddBytes and FileDone add to the counts and call Draw, which redraws at most once per
 * 100 ms unless forced. Each draw returns the cursor to column 0, writes the rendered line and
 * erases the rest of the line. Clear erases the bar so the Reporter can print a message there, and
 * the next update draws it again. Finish, which the destructor also runs, clears the bar and sets
 * the descriptor to -1, which makes every later call do nothing.
 */
#include "ProgressBar.h"

#include "WriteAll.h"

#include <algorithm>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

namespace zelmora::cli {
namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t BarWidth = 24;

// Reads the window width from the terminal, and falls back to 80 when the ioctl fails or reports
// zero columns.
std::size_t TerminalColumns(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// One decimal of mebibytes; for example, 1572864 bytes gives "1.5".
std::string Mebibytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

ProgressBar::ProgressBar(int Fd, std::uint64_t TotalBytes, std::size_t TotalFiles)
    : fd_(Fd), totalBytes_(TotalBytes), totalFiles_(TotalFiles)
{
}

ProgressBar::~ProgressBar()
{
    Finish();
}

bool ProgressBar::Wanted(int Fd, std::uint64_t TotalBytes, std::size_t TotalFiles)
{
    // Both limits are strict, so exactly 20 files or exactly 64 MiB shows no bar unless the other
    // limit is passed.
    return (TotalBytes > ProgressMinBytes || TotalFiles > ProgressMinFiles) && ::isatty(Fd) == 1;
}

void ProgressBar::AddBytes(std::uint64_t Bytes)
{
    if (!Enabled())
        return;
    doneBytes_ += Bytes;
    Draw(false);
}

void ProgressBar::FileDone()
{
    if (!Enabled())
        return;
    ++doneFiles_;
    // The last file forces a draw, so the bar ends on its final count rather than an earlier
    // throttled one.
    Draw(doneFiles_ == totalFiles_);
}

void ProgressBar::Clear()
{
    if (!Enabled() || !shown_)
        return;
    WriteAll(fd_, "\r\033[K");
    // With shown_ false, the next Draw skips the 100 ms throttle and redraws at once.
    shown_ = false;
    lastDraw_ = {};
}

void ProgressBar::Finish()
{
    Clear();
    // A negative descriptor makes Enabled false, so every call after Finish returns at once.
    fd_ = -1;
}

std::string ProgressBar::Render(std::uint64_t DoneBytes, std::uint64_t TotalBytes, std::size_t DoneFiles,
                                std::size_t TotalFiles, std::size_t Columns)
{
    // By bytes when the sizes are known (not for pipes), else by files.
    double fraction = 0;
    if (TotalBytes > 0)
        fraction = static_cast<double>(std::min(DoneBytes, TotalBytes)) / static_cast<double>(TotalBytes);
    else if (TotalFiles > 0)
        fraction = static_cast<double>(std::min(DoneFiles, TotalFiles)) / static_cast<double>(TotalFiles);
    // For example, 128 MiB of 256 MiB gives a fraction of 0.5, 12 of 24 cells filled and 50
    // percent. The min calls above keep the fraction at 1 or below when the done count passes the
    // total.
    const auto filled = static_cast<std::size_t>(fraction * BarWidth);
    const auto percent = static_cast<int>(fraction * 100);

    char head[16];
    std::snprintf(head, sizeof head, "] %3d%%  ", percent);
    std::string line = "[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + head;
    line += Mebibytes(DoneBytes);
    if (TotalBytes > 0)
        line += " of " + Mebibytes(TotalBytes);
    line += " MiB";
    if (TotalFiles > 1)
        line += "  " + std::to_string(DoneFiles) + "/" + std::to_string(TotalFiles) + " files";
    // Never wrap: a wrapped line could not be redrawn in place.
    if (Columns > 1 && line.size() > Columns - 1)
        line.resize(Columns - 1);
    return line;
}

void ProgressBar::Draw(bool Force)
{
    const auto now = std::chrono::steady_clock::now();
    // Unforced updates within 100 ms of the last draw are dropped. The counts still advance, so
    // the next draw shows them.
    if (!Force && shown_ && now - lastDraw_ < RedrawInterval)
        return;
    lastDraw_ = now;
    shown_ = true;
    WriteAll(fd_, "\r" + Render(doneBytes_, totalBytes_, doneFiles_, totalFiles_, TerminalColumns(fd_)) + "\033[K");
}

} // namespace zelmora::cli
