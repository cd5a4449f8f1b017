// Reading Setting.ini whatever it holds: the time and the peak memory of
// ReadSettingsFile on 16 MiB files (the largest it reads) of line breaks,
// of one line, of many keys and in UTF-16. Each file is read in a child
// process of its own, so that each peak is that read's alone.
//
//   bench_settings [folder]     (default: a new folder under /tmp)

#include "SettingsFile.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr std::size_t FileSize = 16 * 1024 * 1024 - 64;

std::string Repeat(const std::string& unit, std::size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() + unit.size() <= size)
        bytes += unit;
    return bytes;
}

std::string ManyKeys(std::size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; bytes.size() + 32 < size; ++i)
        bytes += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    return bytes;
}

// Peak resident memory (KiB) of a child that only reads path, and its time.
void Measure(const char* name, const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const auto settings = zelmora::ReadSettingsFile(path);
        std::_Exit(settings ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-28s %7.2f s  peak %7.1f MiB%s\n", name, seconds, usage.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (read failed)");
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / ("zelmora-bench-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const struct {
        const char* name;
        std::function<std::string()> make;
    } cases[] = {
        {"empty file (baseline)", [] { return std::string(); }},
        {"16 MiB of LF", [] { return std::string(FileSize, '\n'); }},
        {"16 MiB of CR LF", [] { return Repeat("\r\n", FileSize); }},
        {"16 MiB of \"=\" lines", [] { return Repeat("=\n", FileSize); }},
        {"16 MiB in one line", [] { return "Wrap=" + std::string(FileSize - 5, 'x'); }},
        {"16 MiB of distinct keys", [] { return ManyKeys(FileSize); }},
        {"16 MiB of UTF-16 LF", [] { return "\xFF\xFE" + Repeat(std::string("\n\0", 2), FileSize - 2); }},
    };
    for (const auto& c : cases) {
        const fs::path path = folder / "Setting.ini";
        std::ofstream(path, std::ios::binary) << c.make();
        Measure(c.name, path.string());
    }
    fs::remove_all(folder);
    return 0;
}
