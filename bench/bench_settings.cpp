// Reading Setting.ini whatever it holds: the time and the peak memory of
// ReadSettingsFile on 16 MiB files (the largest it reads) of line breaks,
// of one line, of many keys and in UTF-16. Before each read the process's
// peak is set back to what it holds then (/proc/self/clear_refs), so each
// figure is what that read added at its highest.
//
//   bench_settings [folder]     (default: a new folder under /tmp)

#include "SettingsFile.h"

#include <malloc.h>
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

// A figure of /proc/self/status, in KiB.
long Status(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

void Measure(const char* name, const std::string& path)
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";   // the peak is now what is held now
    const long before = Status("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const auto settings = zelmora::ReadSettingsFile(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = Status("VmHWM");
    std::printf("%-28s %6.2f s  peak +%7.1f MiB  (%zu lines kept)\n", name, seconds, (peak - before) / 1024.0,
                settings ? settings->Lines().size() : 0);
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
        std::ofstream(path, std::ios::binary) << c.make();   // the bytes are freed before the read
        Measure(c.name, path.string());
    }
    fs::remove_all(folder);
    return 0;
}
