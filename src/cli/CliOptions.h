#pragma once

#include "StandardPages.h"
#include "TextStage.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora::cli {

inline constexpr std::string_view ProgramName = "zelmora-convert";

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// What the converted copies are written in: the core's encodings.
using OutputEncoding = TargetEncoding;

enum class OutputMode {
    Stream,      // one output: standard output, or -o FILE; the inputs one after another
    Beside,      // each input's copy next to it as "w_" + its name
    Directory,   // each input's copy in the output folder under its own name
};

// The name of standard input and output among the FILE arguments.
inline constexpr std::string_view StandardStreamName = "-";

struct CliOptions {
    SourcePage From = SourcePage::Windows;
    bool AutoFrom = false;             // -f auto: each input from its detected page
    bool Detect = false;               // --detect: name each input's page, convert nothing
    bool Recursive = false;            // -r: folders among the inputs are walked
    bool FollowLinks = false;          // -R: and every symbolic link inside them is followed
    bool NullTerminated = false;       // -z: each --detect record ends with NUL, the name as it is
    bool Raw = false;                  // --raw: every file byte for byte, dBASE tables too
    OutputEncoding To = OutputEncoding::Cp1256;
    TextOrder Order = TextOrder::Logical;   // --order: how the text files' lines are stored
    bool AutoOrder = false;                 // --order auto: each file's order detected
    OutputMode Mode = OutputMode::Stream;
    std::string Output;                // -o; empty for standard output
    std::string OutputDir;             // -d
    std::vector<std::string> Inputs;   // at least one; "-" is standard input
    bool List = false;
};

// Either options to run with, or the exit status after help, version or a
// usage error has been written.
struct ParsedCommandLine {
    std::optional<CliOptions> Options;
    int ExitCode = ExitOk;
};

// Help and version go to Out; usage errors to Err as one line.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& Out, std::ostream& Err);

} // namespace zelmora::cli
