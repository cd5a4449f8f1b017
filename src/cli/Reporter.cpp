/*
 * Writes one message line per call to the reporter's descriptor, first clearing any progress bar
 * so the line is not drawn over it. Error also adds to the count that ErrorCount returns.
 */
#include "Reporter.h"

#include "CliOptions.h"
#include "ProgressBar.h"
#include "TerminalText.h"
#include "WriteAll.h"

#include <string>

namespace zelmora::cli {

void Reporter::Error(std::string_view File, std::string_view What)
{
    ++errors_;
    Note(File, What);
}

void Reporter::Note(std::string_view File, std::string_view What)
{
    if (bar_)
        bar_->Clear();
    // Reasons may quote names too.
    std::string line;
    // Both the file and the reason pass through Escaped, so a name holding a newline or a terminal
    // escape still yields a single safe line.
    line.append(ProgramName).append(": ").append(Escaped(File)).append(": ").append(Escaped(What)).append("\n");
    WriteAll(fd_, line);
}

} // namespace zelmora::cli
