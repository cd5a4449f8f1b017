/*
 * Converts a dBASE table and, when its layout has memo fields, the memo file beside it into Dest
 * and a memo copy named from Dest, creating both outputs directly at those names. The source is
 * opened for regular files only, with writers denied, and probed for a layout. The one-byte map
 * for Page is obtained before any output is created. Every failure goes through one lambda that
 * records the status and the file it concerns. A run that succeeds returns the conversion report
 * with the count and first position of unrepresentable characters.
 */
#include "DocumentCopy.h"

#include "MemoFile.h"
#include "TableByteMap.h"
#include "TableLayout.h"

#include <optional>

namespace zelmora {

DocumentCopyOutcome WriteTableCopyInMemory(const std::string& Source, const std::string& Dest, SourcePage Page)
{
    using Status = CopyOutcome::Status;
    using Found = dbase::MemoLookup::Found;
    DocumentCopyOutcome outcome;
    FileError& error = outcome.Copy.Error;
    // Each early return hands back a copy of outcome with whatever was already filled in (IsTable,
    // MemoCopy, Report), plus the status and the file the failure concerns.
    const auto fail = [&outcome](Status status, const std::string& file = {}) {
        outcome.Copy.Result = status;
        outcome.FailedFile = file;
        return outcome;
    };

    const FileHandle in = OpenForReading(Source, &error, OpenKind::RegularOnly, ReadSharing::DenyWrite);
    if (!in.IsOpen())
        return fail(Status::SourceFailed);
    const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(in);
    if (!layout)
        return fail(Status::SourceFailed);
    // Set as soon as the probe succeeds, so every later failure still reports the source as a
    // table.
    outcome.IsTable = true;
    const std::optional<dbase::TableMap> map = dbase::TableByteMap(Page);
    if (!map)
        return fail(Status::TableNeedsOneByte);

    dbase::MemoLookup memo;
    if (layout->HasMemoFields()) {
        std::string leaf;
        const FileHandle folder = OpenFolderOf(Source, leaf, &error);
        if (!folder.IsOpen())
            return fail(Status::SourceFailed);
        memo = dbase::OpenMemoBeside(folder.Fd(), leaf, *layout);
    }
    // The folder part of Source, up to and including its last '/', joined with the memo's leaf.
    // With no '/', rfind gives npos and npos + 1 is 0, so no folder part is taken. For example,
    // "data/a.dbf" with leaf "a.dbt" gives "data/a.dbt".
    const std::string memoPath = Source.substr(0, Source.rfind('/') + 1) + memo.Leaf;
    switch (memo.What) {
    case Found::Several:
        // No single memo file stands out, so no path is named.
        return fail(Status::SourceFailed);
    case Found::Refused:
    case Found::Failed:
        error = memo.Error;
        return fail(Status::SourceFailed, memoPath);
    case Found::Opened:
        break;
    case Found::None:
    case Found::NotNeeded:
        // True only when the layout expects memo fields but no memo file was found.
        outcome.MemoMissing = layout->HasMemoFields();
        break;
    }

    dbase::MemoReader reader;
    if (memo.What == Found::Opened) {
        if (!reader.Open(memo.Handle, memo.Format, &error))
            return fail(Status::SourceFailed, memoPath);
        // Set only when a memo file opened; whether MemoCopy is empty decides below whether a memo
        // output is created.
        outcome.MemoCopy = dbase::MemoNameFor(Dest, memo.Leaf);
    }
    // The table output is created before the memo output, so a failure to create the memo copy
    // returns after Dest already exists.
    const FileHandle tableOut = CreateFile(Dest, &error);
    if (!tableOut.IsOpen())
        return fail(Status::DestFailed);
    FileHandle memoOut;
    std::optional<dbase::MemoConverter> memoCopy;
    if (!outcome.MemoCopy.empty()) {
        memoOut = CreateFile(outcome.MemoCopy, &error);
        if (!memoOut.IsOpen())
            return fail(Status::DestFailed, outcome.MemoCopy);
        // The memo converter reads blocks through reader and writes memoOut with the same map as
        // the table's fields.
        memoCopy.emplace(reader, memoOut, *map);
    }

    const dbase::TableResult converted
        = dbase::ConvertTable(in, *layout, tableOut, *map, memoCopy ? &*memoCopy : nullptr);
    outcome.Report = converted.Report;
    outcome.Unrepresentable = converted.Report.Unrepresentable;
    outcome.FirstAt = converted.Report.FirstUnrepresentableAt;
    // Overwrites the error with the conversion's own, even when the conversion succeeded.
    error = converted.Error;
    switch (converted.Failed) {
    case dbase::TableResult::Failure::None:
        return outcome;
    case dbase::TableResult::Failure::ReadTable:
        return fail(Status::SourceFailed);
    case dbase::TableResult::Failure::ReadMemo:
        return fail(Status::SourceFailed, memoPath);
    case dbase::TableResult::Failure::WriteMemo:
        return fail(Status::DestFailed, outcome.MemoCopy);
    // Any other failure is a write to the table output: DestFailed with no file named.
    default:
        return fail(Status::DestFailed);
    }
}

} // namespace zelmora
