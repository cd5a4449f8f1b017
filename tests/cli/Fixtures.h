#pragma once

// What the converter should produce, computed with the core's own table
// form, and small helpers over the temp folders the tests use.

#include "AnsiCodePage.h"
#include "uCodePage.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zelmora::clitest {

// The worked example: كتاب 1 written in NAFITHA, and in Windows-1256.
inline const std::vector<std::uint8_t> NafithaWord = {0xF4, 0xE0, 0xAB, 0xAC, 0x20, 0x31};
inline const std::vector<std::uint8_t> WindowsWord = {0xDF, 0xCA, 0xC7, 0xC8, 0x20, 0x31};
inline const std::string Utf8Word = "\u0643\u062A\u0627\u0628 1";

inline std::vector<std::uint8_t> ThroughTable(CodePageIndex index, std::vector<std::uint8_t> bytes)
{
    CodePageTable table{};
    BuildCodePageTable(index, table);
    ConvertBytes(table, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
}

inline std::string AsUtf8(const std::vector<std::uint8_t>& windows1256)
{
    std::string text;
    AppendAnsiAsUtf8(text, windows1256.data(), windows1256.size());
    return text;
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t size, unsigned seed = 1256)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The names in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zelmora::clitest
