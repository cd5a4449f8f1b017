#include "Cli.h"

#include "CliOptions.h"
#include "ConversionRun.h"
#include "uFileRourtin.h"
#include "DetectRun.h"

#include <cerrno>
#include <csignal>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace zelmora::cli {
namespace {

// A closed standard stream is held open on /dev/null: otherwise the next file
// opened would take its number, and messages or text meant for it would land
// in that file.
StandardStreams HoldStandardStreams()
{
    StandardStreams streams;
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            streams.WasClosed[static_cast<std::size_t>(fd)] = true;
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);   // takes the lowest free number: fd
        }
    }
    return streams;
}

void ListCodePages(std::ostream& out)
{
    for (std::size_t i = 0; i < SourcePageNames.size(); ++i)
        out << i << "  " << SourcePageNames[i] << '\n';
}

// Help, version and the list go through std::cout: a full disk, a closed
// pipe or a standard output that was closed to begin with is a failure too.
int FinishStandardOutput(int status, const StandardStreams& streams)
{
    std::cout.flush();
    if (status == ExitOk && streams.WasClosed[1]) {   // help, version or the list went nowhere
        std::cerr << ProgramName << ": standard output: cannot write: it is closed\n";
        return ExitFailed;
    }
    if (!std::cout) {
        std::cerr << ProgramName << ": standard output: cannot write\n";
        return ExitFailed;
    }
    return status;
}

} // namespace

int RunCli(int argc, const char* const* argv)
{
    // A reader that goes away makes writes fail with EPIPE, reported like any
    // other write error, instead of killing the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a size limit (ulimit -f) a write fails with EFBIG and that file is
    // reported, instead of the whole batch being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    // Stopped by Ctrl+C, kill or a hang-up, no hidden temporary file is left.
    RemoveTemporaryFilesOnSignals();
    const StandardStreams streams = HoldStandardStreams();

    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.Options)
        return FinishStandardOutput(parsed.ExitCode, streams);
    if (parsed.Options->List) {
        ListCodePages(std::cout);
        return FinishStandardOutput(ExitOk, streams);
    }
    if (parsed.Options->Detect)
        return RunDetect(*parsed.Options, streams);
    return RunConversion(*parsed.Options, streams);
}

} // namespace zelmora::cli
