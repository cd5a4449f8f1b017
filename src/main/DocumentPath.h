#pragma once

// What the main window asks of the file names it is given.

#include "LocalFileName.h"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace zelmora {

// True when nothing is left of name once blanks and control characters are
// taken off both ends.
inline bool IsBlank(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

// The name's bytes, exact also when they are not UTF-8.
inline std::string LocalPath(const QString& name)
{
    return EncodeFileName(name).toStdString();
}

// A document of that name is there (symbolic links followed). A folder does
// not count; a FIFO or device does, so that opening it is refused with a
// message instead of being ignored.
inline bool DocumentExists(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

inline bool IsSymbolicLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

inline bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace zelmora
