/*
 * Saves a byte-converted copy of Source to Dest. It refuses a destination that is the source
 * itself, opens the source unless the name is empty, and creates Dest as an OutputFile. The bytes
 * then stream through ConvertFile, and the copy is committed only when every chunk was read and
 * written. Any early return leaves the OutputFile uncommitted, so its destructor discards what was
 * written.
 */
#include "ConvertedCopy.h"

namespace zelmora {

CopyOutcome SaveConvertedCopy(const std::string& Source, const std::string& Dest, const CodePageTable& Table,
                              bool Convert, std::size_t Chunk, const CopyProgress& Progress)
{
    CopyOutcome outcome;
    // Stamps the status on the shared outcome and returns a copy of it; the Error member was
    // already filled by the call that failed.
    const auto fail = [&outcome](CopyOutcome::Status status) {
        outcome.Result = status;
        return outcome;
    };

    // Checked before anything is opened, because replacing Source by its own copy would lose it.
    if (!Source.empty() && IsSameFile(Source, Dest))
        return fail(CopyOutcome::Status::SameFile);

    FileHandle source;
    if (!Source.empty()) {
        source = OpenForReading(Source, &outcome.Error);
        if (!source.IsOpen())
            return fail(CopyOutcome::Status::SourceFailed);
    }

    // A copy is a file: a FIFO would stall the window until some reader came,
    // and a device would swallow it.
    OutputFile dest = OutputFile::Create(Dest, &outcome.Error, DestKind::RegularOnly);
    if (!dest.IsOpen())
        return fail(CopyOutcome::Status::DestFailed);

    if (source.IsOpen()) {
        const ConvertResult copied = ConvertFile(source, dest.Handle(), Table, Convert, Chunk, Progress);
        if (copied.Failed == ConvertResult::Failure::Cancelled)
            return fail(CopyOutcome::Status::Cancelled);   // the output goes away uncommitted
        if (!copied.Ok()) {
            outcome.Error = copied.Error;
            // A read failure is charged to the source, and any other failure to the destination.
            return fail(copied.Failed == ConvertResult::Failure::Read ? CopyOutcome::Status::SourceFailed
                                                                      : CopyOutcome::Status::DestFailed);
        }
    }
    if (!dest.Commit(&outcome.Error))
        return fail(CopyOutcome::Status::DestFailed);
    return outcome;
}

} // namespace zelmora
