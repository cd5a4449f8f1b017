#pragma once

#include "CliOptions.h"
#include "ConversionRun.h"

namespace zelmora::cli {

// Names the code page of each input on Streams.Out, one line each:
// CODEPAGE, a tab, the confidence with two decimals, a tab, the file ("-"
// for standard input). Returns ExitOk, or ExitFailed when an input could not
// be read (reported on Streams.Err).
int RunDetect(const CliOptions& Options, const StandardStreams& Streams);

} // namespace zelmora::cli
