// Fuzzes the command-line option parser: the input is split at zero bytes
// into the arguments. Whatever it is, the parser either gives options that
// hold together or one usage line, and never throws or crashes.

#include "CliOptions.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelmora::cli;
    std::vector<std::string> args{"zelmora-convert"};
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0)
        args.push_back(current);
    if (args.size() > 64)
        return 0;
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    std::ostringstream out, err;
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(args.size()), argv.data(), out, err);
    if (!parsed.Options) {
        // Help or version on Out with status 0, or one usage line on Err with 2.
        Check(parsed.ExitCode == ExitOk || parsed.ExitCode == ExitUsage);
        if (parsed.ExitCode == ExitUsage)
            Check(out.str().empty() && !err.str().empty() && err.str().back() == '\n');
        return 0;
    }
    const CliOptions& options = *parsed.Options;
    Check(parsed.ExitCode == ExitOk && err.str().empty());
    if (options.List)
        return 0;
    Check(static_cast<std::size_t>(options.From) < zelmora::SourcePageCount);
    Check(!options.Inputs.empty());
    Check(!options.FollowLinks || options.Recursive);      // -R walks as -r does
    Check(!options.NullTerminated || options.Detect);      // -z ends --detect records only
    switch (options.Mode) {
    case OutputMode::Stream:
        Check(options.OutputDir.empty() && options.Output != StandardStreamName);
        break;
    case OutputMode::Beside:
    case OutputMode::Directory:
        Check(options.Output.empty());
        Check((options.Mode == OutputMode::Directory) == !options.OutputDir.empty());
        for (const std::string& input : options.Inputs)
            Check(input != StandardStreamName);
        break;
    }
    return 0;
}
