#include "InputWalk.h"

#include "CliOptions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelmora::cli {
namespace {

namespace fs = std::filesystem;

void Walk(const fs::path& root, std::vector<WalkedInput>& out, Reporter& errors)
{
    std::vector<WalkedInput> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    if (ec) {
        errors.Error(root.string(), "cannot read the folder: " + ec.message());
        return;
    }
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            errors.Error(it->path().string(), "cannot read the folder: " + ec.message());
            ec.clear();
            continue;
        }
        const fs::directory_entry& entry = *it;
        std::error_code statusError;
        const fs::file_type type = entry.status(statusError).type();   // through a link
        const bool link = entry.is_symlink(statusError);
        // Folders are walked by the iterator itself, links to them are not
        // followed; FIFOs, devices and sockets would block or mean nothing.
        if (type != fs::file_type::regular && !(link && (type == fs::file_type::not_found || type == fs::file_type::none
                                                         || type == fs::file_type::unknown)))
            continue;
        // A regular file, or a link that leads nowhere (reported when opened).
        found.push_back({entry.path().string(), entry.path().lexically_relative(root).string()});
    }
    if (ec)
        errors.Error(root.string(), "cannot read the folder: " + ec.message());
    std::sort(found.begin(), found.end(), [](const WalkedInput& a, const WalkedInput& b) { return a.Path < b.Path; });
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace

std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, bool Recursive, Reporter& Errors)
{
    std::vector<WalkedInput> walked;
    for (const std::string& input : Inputs) {
        std::error_code ec;
        if (Recursive && input != StandardStreamName && fs::is_directory(input, ec)) {
            Walk(input, walked, Errors);
            continue;
        }
        walked.push_back({input, fs::path(input).filename().string()});
    }
    return walked;
}

} // namespace zelmora::cli
