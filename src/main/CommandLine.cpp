/*
 * Returns the command line's file argument, after one optional "--", as an absolute, textually
 * normalized path passed through DecodeFileName.
 */
#include "CommandLine.h"

#include "LocalFileName.h"

#include <QByteArray>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace zelmora {

QString CommandLineFile(int argc, const char* const* argv)
{
    int first = 1;
    if (first < argc && std::string_view(argv[first]) == "--")
        ++first;
    if (first >= argc || argv[first][0] == '\0')
        return {};
    std::filesystem::path path(argv[first]);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When absolute fails, the argument stays as given; normalizing removes "." and ".." as text
    // only.
    if (!error)
        path = absolute.lexically_normal();
    return DecodeFileName(QByteArray::fromStdString(path.string()));
}

} // namespace zelmora
