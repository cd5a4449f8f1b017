#pragma once

#include "CliOptions.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelmora::cli {

// The standard streams, and which of them were closed when the program
// started (they are then held open on /dev/null so no file takes their
// number).
struct StandardStreams {
    int In = 0;
    int Out = 1;
    int Err = 2;
    std::array<bool, 3> WasClosed{};
};

// "690 characters could not be converted, the first at byte 12 (written as
// "?")"; with InFile, the byte is said to be in that file.
std::string LostCharactersReason(std::uint64_t Count, std::uint64_t FirstAt, OutputEncoding To,
                                 const std::string& InFile = {});

// Converts every input as Options say, reporting each failure on Streams.Err.
// Returns the exit status: ExitOk, ExitFailed, or ExitUsage when the output
// folder does not exist.
int RunConversion(const CliOptions& Options, const StandardStreams& Streams);

} // namespace zelmora::cli
