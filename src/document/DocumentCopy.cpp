/*
 * Writes a converted copy of a file and reports how it went. SaveDocument refuses a destination
 * that is the source, opens the source, and sends anything dbase::ProbeTable finds a layout in to
 * SaveTable. Every other file streams through a Transcoder into a regular-only output file,
 * committed only after the stream ends without a read, write or cancel failure. An empty Source
 * skips reading, so an empty copy is created and committed. SaveDocumentCopy then gives a
 * destination failure a cause, looked up at the file a table copy names, or else at Dest.
 */
#include "DocumentCopy.h"

#include "TableCopy.h"
#include "TableStream.h"
#include "TableLayout.h"
#include "TextOrderStage.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

namespace zelmora {
namespace {

void SaveTable(DocumentCopyOutcome& outcome, const FileHandle& in, const dbase::TableLayout& layout,
               const std::string& source, const std::string& dest, SourcePage page, TargetEncoding to)
{
    // IsTable is set first, so even the refusal below reports the file as a table.
    outcome.IsTable = true;
    // A table keeps its fields' widths: one Windows-1256 byte for each byte.
    const std::optional<dbase::TableMap> map = TableMapFor(page, to);
    // With no map, the copy is refused with TableNeedsOneByte before anything is written.
    if (!map) {
        outcome.Copy.Result = CopyOutcome::Status::TableNeedsOneByte;
        return;
    }
    const dbase::TableCopyOutcome copied = dbase::WriteTableCopy(in, layout, source, dest, *map);
    outcome.Report = copied.Report;
    outcome.MemoCopy = copied.MemoCopy;
    // A memo counts as missing when the table calls for one and the copy had none.
    outcome.MemoMissing = copied.MemoExpected && !copied.Memo;
    outcome.TableLeftInPlace = copied.TableLeftInPlace;
    outcome.Unrepresentable = copied.Report.Unrepresentable;
    outcome.FirstAt = copied.Report.FirstUnrepresentableAt;
    outcome.Copy.Error = copied.Error;
    using Status = dbase::TableCopyOutcome::Status;
    // A failure of the table itself is about the copy, as for any file; the
    // memo file or its copy is named.
    if (copied.Result == Status::MemoReadFailed || copied.Result == Status::MemoDestFailed
        || copied.Result == Status::MemoSameFile || copied.Result == Status::MemoRefused)
        outcome.FailedFile = copied.FailedFile(source, dest);
    // MemoSeveral and the read-side failures, including a refused memo, map to SourceFailed, and a
    // memo that is the destination maps to SameFile. Every other status, such as a failed memo
    // destination, maps to DestFailed, which SaveDocumentCopy explains with CauseAt.
    switch (copied.Result) {
    case Status::Saved:
        outcome.Copy.Result = CopyOutcome::Status::Saved;
        break;
    case Status::TableReadFailed:
    case Status::MemoReadFailed:
    case Status::MemoRefused:
    case Status::MemoSeveral:
        outcome.Copy.Result = CopyOutcome::Status::SourceFailed;
        break;
    case Status::MemoSameFile:
        outcome.Copy.Result = CopyOutcome::Status::SameFile;
        break;
    default:
        outcome.Copy.Result = CopyOutcome::Status::DestFailed;
        break;
    }
}

// The cause of a failure to write Path, where errno alone does not say it.
CopyFailureCause CauseAt(const std::string& path, const FileError& error)
{
    // The error_code absorbs failures of both checks, which then count as false, so the cause
    // falls back to Errno.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return CopyFailureCause::Folder;
    // symlink_status does not follow the link, so ENOENT at a path that is itself a link means the
    // link points at nothing.
    if (error.Errno == ENOENT && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
        return CopyFailureCause::DanglingLink;
    return CopyFailureCause::Errno;
}

DocumentCopyOutcome SaveDocument(const std::string& Source, const std::string& Dest, SourcePage Page,
                                 TargetEncoding To, const CopyProgress& Progress, TextOrder Order)
{
    DocumentCopyOutcome outcome;
    CopyOutcome& copy = outcome.Copy;
    const auto fail = [&](CopyOutcome::Status status) {
        copy.Result = status;
        return outcome;
    };

    // The same-file test runs before either file is opened, so a destination that is the source is
    // refused before any output is created.
    if (!Source.empty() && IsSameFile(Source, Dest))
        return fail(CopyOutcome::Status::SameFile);
    FileHandle source;
    if (!Source.empty()) {
        source = OpenForReading(Source, &copy.Error);
        if (!source.IsOpen())
            return fail(CopyOutcome::Status::SourceFailed);
        // A table is recognised from the open handle and copied by SaveTable, whose outcome
        // returns without the stream path below.
        if (const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(source)) {
            SaveTable(outcome, source, *layout, Source, Dest, Page, To);
            return outcome;
        }
    }

    // A copy is a file: a FIFO would stall the window until some reader came,
    // and a device would swallow it.
    OutputFile dest = OutputFile::Create(Dest, &copy.Error, DestKind::RegularOnly);
    if (!dest.IsOpen())
        return fail(CopyOutcome::Status::DestFailed);
    if (source.IsOpen()) {
        // The transcoder's order stage comes from the target and the requested text order.
        Transcoder transcoder(Page, To, OrderStage(To, Order));
        FileSink sink(dest.Handle());
        const StreamOutcome converted = ConvertStream(source, transcoder, sink, {}, Progress);
        // A Stopped stream counts as saved. A Read or Write failure carries the stream's error
        // into copy.Error.
        switch (converted.Failed) {
        case StreamOutcome::Failure::None:
        case StreamOutcome::Failure::Stopped:
            break;
        case StreamOutcome::Failure::Cancelled:
            return fail(CopyOutcome::Status::Cancelled);   // the output goes away uncommitted
        case StreamOutcome::Failure::Read:
            copy.Error = converted.Error;
            return fail(CopyOutcome::Status::SourceFailed);
        case StreamOutcome::Failure::Write:
            copy.Error = converted.Error;
            return fail(CopyOutcome::Status::DestFailed);
        }
        // Counts of unrepresentable characters are kept only from a stream that finished.
        outcome.Unrepresentable = converted.Unrepresentable;
        outcome.FirstAt = converted.FirstAt;
    }
    // Commit is reached only after a stream with no read, write or cancel failure, or with no
    // source at all; its failure counts as a destination failure.
    if (!dest.Commit(&copy.Error))
        return fail(CopyOutcome::Status::DestFailed);
    return outcome;
}

} // namespace

DocumentCopyOutcome SaveDocumentCopy(const std::string& Source, const std::string& Dest, SourcePage Page,
                                     TargetEncoding To, const CopyProgress& Progress, TextOrder Order)
{
    DocumentCopyOutcome outcome = SaveDocument(Source, Dest, Page, To, Progress, Order);
    // Only a destination failure gets a cause. The path looked at is the file that failed, such as
    // a memo copy, or else Dest.
    if (outcome.Copy.Result == CopyOutcome::Status::DestFailed)
        outcome.Cause = CauseAt(outcome.FailedFile.empty() ? Dest : outcome.FailedFile, outcome.Copy.Error);
    return outcome;
}

} // namespace zelmora
