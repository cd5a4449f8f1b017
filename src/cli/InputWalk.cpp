#include "InputWalk.h"

#include "CliOptions.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace zelmora::cli {
namespace {

namespace fs = std::filesystem;

// Adds the files under folder, in name order, each with its path under root.
void Walk(const fs::path& folder, const fs::path& root, std::vector<WalkedInput>& out, Reporter& errors)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec)
        errors.Error(folder.string(), "cannot read the folder: " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    for (const fs::directory_entry& entry : entries) {
        std::error_code statusError;
        const bool link = entry.is_symlink(statusError);
        const fs::file_type type = entry.status(statusError).type();   // through a link
        if (type == fs::file_type::directory) {
            if (!link)   // a link to a folder is not followed: no loops, no escapes
                Walk(entry.path(), root, out, errors);
            continue;
        }
        // FIFOs, devices and sockets would block or mean nothing. A link that
        // leads nowhere is kept, to be reported when it is opened.
        const bool dangling = link && type != fs::file_type::fifo && type != fs::file_type::character
                              && type != fs::file_type::block && type != fs::file_type::socket;
        if (type == fs::file_type::regular || dangling)
            out.push_back({entry.path().string(), entry.path().lexically_relative(root).string()});
    }
}

} // namespace

std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, bool Recursive, Reporter& Errors)
{
    std::vector<WalkedInput> walked;
    for (const std::string& input : Inputs) {
        std::error_code ec;
        if (Recursive && input != StandardStreamName && fs::is_directory(input, ec)) {
            Walk(input, input, walked, Errors);
            continue;
        }
        walked.push_back({input, fs::path(input).filename().string()});
    }
    return walked;
}

} // namespace zelmora::cli
