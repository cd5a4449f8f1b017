#include "DetectRun.h"
#include "ReasonWords.h"

#include "ClosedStreams.h"
#include "DocumentDetect.h"
#include "InputWalk.h"
#include "Reporter.h"
#include "TableRun.h"
#include "TerminalText.h"
#include "TextOrderStage.h"
#include "uFileRourtin.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace zelmora::cli {
namespace {

bool Flush(const FileHandle& out, std::string& lines, Reporter& reporter)
{
    FileError error;
    if (!out.IsOpen() || !WriteFile(out, reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size(), &error)) {
        reporter.Error("standard output", "cannot write: " + (error ? Words(error) : std::string("it is closed")));
        return false;
    }
    lines.clear();
    return true;
}

} // namespace

int RunDetect(const CliOptions& Options, const StandardStreams& Streams)
{
    Reporter reporter(Streams.Err);
    const std::vector<WalkedInput> inputs
        = WalkInputs(Options.Inputs, {Options.Recursive, Options.FollowLinks, StandardStreamName}, reporter);
    FolderChain folders;
    std::string lines;
    const FileHandle out(Streams.WasClosed[1] ? -1 : ::dup(Streams.Out));
    for (const WalkedInput& input : inputs) {
        const bool standardInput = !input.Root && input.Path == StandardStreamName;
        FileError error;
        FileHandle in;
        if (!standardInput) {
            const std::optional<std::string> closed
                = input.Root ? std::nullopt : ClosedStreamBehind(input.Path, Streams);
            if (closed) {
                reporter.Error(input.Path, "cannot open: " + *closed);
                continue;
            }
            in = OpenWalkedInput(input, folders, error, OpenKind::AnyReadable, ReadSharing::DenyAll);
        } else if (!Streams.WasClosed[0])
            in = FileHandle(::dup(Streams.In));
        if (!in.IsOpen()) {
            if (!error)
                error.Errno = standardInput && Streams.WasClosed[0] ? EBADF : errno;
            reporter.Error(standardInput ? "standard input" : input.Path, "cannot open: " + Words(error));
            continue;
        }
        FileHandle namedFolder;
        std::string leaf;
        const int folder = standardInput ? -1 : InputFolder(input, folders, namedFolder, leaf);
        const DocumentDetection detected = DetectDocument(in, folder, leaf, Options.Raw);
        if (!detected.Ok()) {
            reporter.Error(standardInput ? "standard input" : input.Path, "cannot read: " + Words(detected.ReadError));
            continue;
        }
        const Detection& found = detected.Found;
        // With the order asked for, the page may be named again from the text in reading order.
        const DocumentOrder order = Options.AutoOrder ? DetectDocumentOrder(detected) : DocumentOrder{{}, found.Best, found.Confidence};
        char confidence[16];
        std::snprintf(confidence, sizeof confidence, "%.2f", order.PageConfidence);
        // A name could hold a newline or tab and forge a record, or a terminal
        // escape: it is written escaped as on standard error, or, with -z,
        // as it is in a record that ends with NUL.
        lines.append(NameOf(order.Page)).append("\t").append(confidence).append("\t");
        if (Options.AutoOrder)   // a field of its own, before the name, only when asked for
            lines.append(NameOf(order.Order.Order)).append("\t");
        if (Options.NullTerminated)
            lines.append(input.Path).push_back('\0');
        else
            lines.append(Escaped(input.Path)).push_back('\n');
        if (lines.size() > 64 * 1024 && !Flush(out, lines, reporter))
            return ExitFailed;
    }
    if (!Flush(out, lines, reporter))
        return ExitFailed;
    return reporter.ErrorCount() == 0 ? ExitOk : ExitFailed;
}

} // namespace zelmora::cli
