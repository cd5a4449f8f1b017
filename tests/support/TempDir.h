#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelmora::testing {

// A fresh folder under the system's temp folder, removed with everything in it
// when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
// Size bytes of a pattern in which every byte value occurs.
std::vector<std::uint8_t> Pattern(std::size_t size);

} // namespace zelmora::testing
