#pragma once

// Runs the real zelmora-convert binary in a child process with the standard
// streams a test asks for, and collects what it wrote and its exit status.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::clitest {

enum class OutputTo {
    Capture,      // a pipe read by the test
    File,         // OutFile, opened for appending (like >>)
    BrokenPipe,   // a pipe whose reader has already gone
    Closed,       // no standard output at all
};

struct CliIo {
    std::string In;                      // written to standard input (a pipe)
    std::optional<std::string> InFile;   // or standard input read from this file
    OutputTo Out = OutputTo::Capture;
    std::string OutFile;
    bool ErrOnTerminal = false;          // standard error is a pseudo-terminal
    bool ErrClosed = false;              // no standard error at all
    bool InClosed = false;               // no standard input at all
    int Umask = -1;                      // the child's umask; -1 keeps the test's
    bool AsNobody = false;               // run as nobody:nogroup through setpriv (the test must be root)
    std::uint64_t FileSizeLimit = 0;     // bytes, as ulimit -f sets it; 0 for none
};

struct CliRun {
    int ExitCode = -1;   // the exit status; 128 + the signal when killed
    std::string Out;     // standard output, when captured
    std::string Err;     // standard error (what the terminal received, with ErrOnTerminal)
};

// The binary: $ZELMORA_BIN_DIR/zelmora-convert, else the path it was built at.
std::string CliPath();

// True when the tests may run the converter as nobody (they run as root).
bool CanRunAsNobody();

CliRun RunCli(const std::vector<std::string>& Args, const CliIo& Io = {});

// The usual set-ups.
CliIo InputText(std::string In);
CliIo OutputInto(OutputTo Out, std::string OutFile = {});
CliIo ErrorOnTerminal(bool Terminal);

std::string AsString(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> AsBytes(const std::string& text);

} // namespace zelmora::clitest
