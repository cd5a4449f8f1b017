/*
 * Writes a converted copy of a dBASE table and, when its fields point into a memo file, a
 * converted copy of that memo file beside it, then reports which file failed.
 * SaveConvertedDocument probes the source: anything that is not provably a table goes to the plain
 * copy, and a table goes to WriteTableCopy. WriteTableCopy finds the memo beside the source, opens
 * both outputs, runs ConvertTable and commits the memo copy before the table. Its TableCopyOutcome
 * statuses are then folded into the CopyOutcome statuses that every document uses.
 */
#include "TableCopy.h"

#include <filesystem>

#include "MemoFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace zelmora::dbase {

// Picks the path to name in a message for each failure status. That is the memo file when its name
// is known, falling back to the table's own path otherwise. It is the memo copy for failures on
// the output side, and an empty string once saved.
std::string TableCopyOutcome::FailedFile(const std::string& Source, const std::string& Dest) const
{
    switch (Result) {
    case Status::TableReadFailed:
        return Source;
    case Status::MemoReadFailed:
    case Status::MemoRefused:
        return Memo.value_or(Source);
    case Status::MemoSeveral:
        return Source;
    case Status::TableDestFailed:
        return Dest;
    case Status::MemoDestFailed:
    case Status::MemoSameFile:
        return MemoCopy;
    case Status::Saved:
        break;
    }
    return {};
}

TableCopyOutcome WriteTableCopy(const FileHandle& In, const TableLayout& Layout, const std::string& SourcePath,
                                const std::string& Dest, const TableMap& Map,
                                const std::function<void(std::uint64_t)>& Progress, const TableCopyPlace& Place)
{
    const std::filesystem::path source(SourcePath);
    // A bare file name has no parent path, so its folder is the current one. The folder is opened
    // with O_PATH only as an anchor for finding the memo file by name beside the table.
    const std::string folderName = source.has_parent_path() ? source.parent_path().string() : std::string(".");
    const FileHandle folder(::open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Without the folder, a table with memo fields cannot look for its memo, so this fails as a
    // memo read carrying errno from open. A table with no memo fields goes on, because the other
    // overload only uses the folder when memo fields exist.
    if (!folder.IsOpen() && Layout.HasMemoFields()) {
        TableCopyOutcome outcome;
        outcome.Result = TableCopyOutcome::Status::MemoReadFailed;
        outcome.MemoExpected = true;
        outcome.Error = FileError{errno, nullptr};
        return outcome;
    }
    return WriteTableCopy(In, Layout, folder.Fd(), SourcePath, Dest, Map, Progress, Place);
}

TableCopyOutcome WriteTableCopy(const FileHandle& In, const TableLayout& Layout, int SourceFolder,
                                const std::string& SourcePath, const std::string& Dest, const TableMap& Map,
                                const std::function<void(std::uint64_t)>& Progress, const TableCopyPlace& Place)
{
    // Outputs are created inside Place.Folder by file name alone when a folder descriptor is
    // given. Otherwise they are created at the full path, where only regular files are accepted as
    // destinations.
    const auto create = [&Place](const std::string& path, unsigned mode, FileError* error) {
        if (Place.Folder < 0)
            return OutputFile::Create(path, error, DestKind::RegularOnly, mode);
        return OutputFile::CreateIn(Place.Folder, std::filesystem::path(path).filename().string(), error, mode);
    };
    TableCopyOutcome outcome;
    // Each failure returns a copy of outcome as filled so far, so the memo path, error and report
    // gathered before the failure still reach the caller.
    const auto fail = [&outcome](TableCopyOutcome::Status status) {
        outcome.Result = status;
        return outcome;
    };
    outcome.MemoExpected = Layout.HasMemoFields();
    MemoLookup found = outcome.MemoExpected
                           ? OpenMemoBeside(SourceFolder, std::filesystem::path(SourcePath).filename().string(), Layout)
                           : MemoLookup{};
    if (!found.Leaf.empty())
        outcome.Memo = (std::filesystem::path(SourcePath).parent_path() / found.Leaf).string();
    switch (found.What) {
    case MemoLookup::Found::Several:
        return fail(TableCopyOutcome::Status::MemoSeveral);
    case MemoLookup::Found::Refused:
        outcome.Error = found.Error;
        return fail(TableCopyOutcome::Status::MemoRefused);
    case MemoLookup::Found::Failed:
        outcome.Error = found.Error;
        return fail(TableCopyOutcome::Status::MemoReadFailed);
    // With no memo needed or none found, Memo is cleared so the table is converted alone. A
    // cleared Memo together with MemoExpected is what the caller reads as a missing memo.
    case MemoLookup::Found::NotNeeded:
    case MemoLookup::Found::None:
        outcome.Memo.reset();
        break;
    case MemoLookup::Found::Opened:
        break;
    }

    MemoReader reader;
    OutputFile memoOut;
    if (outcome.Memo) {
        outcome.MemoCopy = MemoNameFor(Dest, found.Leaf);
        // The memo copy's name must not be the memo file itself (a copy the
        // program names is never written through a link, so its own entry is
        // what counts there).
        std::optional<FileIdentity> copy;
        // Inside a given folder, the copy's own entry is checked with fstatat without following
        // links. A missing entry leaves copy empty, which counts as no clash.
        if (Place.Folder >= 0) {
            struct stat st {};
            const std::string leaf = std::filesystem::path(outcome.MemoCopy).filename().string();
            if (::fstatat(Place.Folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                copy = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                    S_ISREG(st.st_mode)};
        } else {
            copy = IdentifyFile(outcome.MemoCopy);
        }
        // Writing the memo copy over the memo file being read would destroy the source. Matching
        // identities therefore stop the work before any output is created.
        if (copy && copy == IdentifyFile(found.Handle.Fd()))
            return fail(TableCopyOutcome::Status::MemoSameFile);
        if (!reader.Open(found.Handle, found.Format, &outcome.Error))
            return fail(TableCopyOutcome::Status::MemoReadFailed);
    }

    // The table's output is created before the memo's, and neither is committed until the
    // conversion has succeeded. The memo copy is created with the mode of the memo file that was
    // found.
    OutputFile tableOut = create(Dest, Place.NewMode, &outcome.Error);
    if (!tableOut.IsOpen())
        return fail(TableCopyOutcome::Status::TableDestFailed);
    std::optional<MemoConverter> memo;
    if (outcome.Memo) {
        memoOut = create(outcome.MemoCopy, found.Mode, &outcome.Error);
        if (!memoOut.IsOpen())
            return fail(TableCopyOutcome::Status::MemoDestFailed);
        memo.emplace(reader, memoOut.Handle(), Map);
    }

    // A null converter makes ConvertTable handle the table alone, with no memo copy written.
    const TableResult converted = ConvertTable(In, Layout, tableOut.Handle(), Map, memo ? &*memo : nullptr, Progress);
    // The report is kept even when the conversion fails, so the counts gathered before the failure
    // are still returned.
    outcome.Report = converted.Report;
    if (!converted.Ok()) {
        outcome.Error = converted.Error;
        switch (converted.Failed) {
        case TableResult::Failure::ReadTable:
            return fail(TableCopyOutcome::Status::TableReadFailed);
        case TableResult::Failure::ReadMemo:
            return fail(TableCopyOutcome::Status::MemoReadFailed);
        case TableResult::Failure::WriteMemo:
            return fail(TableCopyOutcome::Status::MemoDestFailed);
        // WriteTable and any other failure count as the table's destination failing.
        default:
            return fail(TableCopyOutcome::Status::TableDestFailed);
        }
    }

    // Both are complete before either takes its place: the memo copy
    // first, then the table.
    if (memoOut.IsOpen() && !memoOut.Commit(&outcome.Error))
        return fail(TableCopyOutcome::Status::MemoDestFailed);
    if (!tableOut.Commit(&outcome.Error))
        return fail(TableCopyOutcome::Status::TableDestFailed);
    return outcome;
}

DocumentCopyOutcome SaveConvertedDocument(const std::string& Source, const std::string& Dest,
                                          const CodePageTable& Table, bool Convert, std::size_t Chunk,
                                          const CopyProgress& Progress)
{
    DocumentCopyOutcome outcome;
    std::optional<TableLayout> layout;
    FileHandle in;
    // An empty source, or a source that is the same file as Dest, skips probing and takes the
    // generic copy below.
    if (!Source.empty() && !IsSameFile(Source, Dest)) {
        FileError error;
        in = OpenForReading(Source, &error);
        if (in.IsOpen())
            layout = ProbeTable(in);
    }
    if (!layout) {
        // The generic copy is given the path rather than this handle, so the handle is closed
        // first.
        in.Close();
        outcome.Copy = SaveConvertedCopy(Source, Dest, Table, Convert, Chunk, Progress);
        return outcome;
    }

    outcome.IsTable = true;
    // When Convert is false, the byte map is built from a table with every entry set to -1 instead
    // of from Table.
    CodePageTable keep{};
    keep.fill(-1);
    const TableCopyOutcome copied = WriteTableCopy(in, *layout, Source, Dest, MakeByteMap(Convert ? Table : keep));
    outcome.Report = copied.Report;
    outcome.MemoCopy = copied.MemoCopy;
    // MemoMissing is true when the layout has memo fields but no memo path was kept, as when none
    // was found beside the table.
    outcome.MemoMissing = copied.MemoExpected && !copied.Memo;
    outcome.Copy.Error = copied.Error;
    // A failure of the table itself is about the copy, as for any file; the
    // memo file or its copy is named.
    if (copied.Result == TableCopyOutcome::Status::MemoReadFailed || copied.Result == TableCopyOutcome::Status::MemoDestFailed
        || copied.Result == TableCopyOutcome::Status::MemoSameFile || copied.Result == TableCopyOutcome::Status::MemoRefused)
        outcome.FailedFile = copied.FailedFile(Source, Dest);
    // MemoSeveral and a failed table read are both reported as the source failing, without a
    // FailedFile set. A memo copy that would overwrite the memo file maps to SameFile.
    switch (copied.Result) {
    case TableCopyOutcome::Status::Saved:
        outcome.Copy.Result = CopyOutcome::Status::Saved;
        break;
    case TableCopyOutcome::Status::TableReadFailed:
    case TableCopyOutcome::Status::MemoReadFailed:
    case TableCopyOutcome::Status::MemoRefused:
    case TableCopyOutcome::Status::MemoSeveral:
        outcome.Copy.Result = CopyOutcome::Status::SourceFailed;
        break;
    case TableCopyOutcome::Status::MemoSameFile:
        outcome.Copy.Result = CopyOutcome::Status::SameFile;
        break;
    default:
        outcome.Copy.Result = CopyOutcome::Status::DestFailed;
        break;
    }
    return outcome;
}

} // namespace zelmora::dbase
