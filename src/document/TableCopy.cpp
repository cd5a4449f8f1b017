#include "TableCopy.h"

#include <filesystem>

#include "MemoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmora::dbase {
namespace {

// The memo file of the table that stands at Dest now (in the folder open as
// Folder, or Dest's own), when a new copy with the memo copy NewMemoCopy
// (empty: none) would leave it behind. The source's own memo file is never
// one (a table named like the copy in another letter case can find it).
std::optional<std::string> EarlierMemoAt(const std::string& Dest, int Folder, const std::string& NewMemoCopy,
                                         const std::optional<FileIdentity>& SourceMemo)
{
    std::string leaf;
    FileHandle own;
    if (Folder < 0) {
        own = OpenFolderOf(Dest, leaf);
        Folder = own.Fd();
    } else {
        leaf = std::filesystem::path(Dest).filename().string();
    }
    if (Folder < 0)
        return std::nullopt;
    const FileHandle earlier = OpenForReadingAt(Folder, leaf, own.IsOpen(), nullptr,
                                                OpenKind::RegularOnly, ReadSharing::DenyWrite);
    if (!earlier.IsOpen())
        return std::nullopt;
    const std::optional<TableLayout> layout = ProbeTable(earlier);
    if (!layout || !layout->HasMemoFields())
        return std::nullopt;
    const MemoLookup memo = OpenMemoBeside(Folder, leaf, *layout);
    if (memo.What != MemoLookup::Found::Opened)
        return std::nullopt;
    const std::string newLeaf = std::filesystem::path(NewMemoCopy).filename().string();
    const std::optional<FileIdentity> earlierMemo = IdentifyFile(memo.Handle.Fd());
    if (!NewMemoCopy.empty() && earlierMemo == IdentifyAt(Folder, newLeaf))
        return std::nullopt;
    if (SourceMemo && earlierMemo == SourceMemo)
        return std::nullopt;
    return memo.Leaf;
}

} // namespace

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
    case Status::MemoCopyRefused:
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
    std::string leaf;
    FileError error;
    const FileHandle folder = OpenFolderOf(SourcePath, leaf, &error);
    if (!folder.IsOpen() && Layout.HasMemoFields()) {
        TableCopyOutcome outcome;
        outcome.Result = TableCopyOutcome::Status::MemoReadFailed;
        outcome.MemoExpected = true;
        outcome.Error = error;
        return outcome;
    }
    return WriteTableCopy(In, Layout, folder.Fd(), SourcePath, Dest, Map, Progress, Place);
}

TableCopyOutcome WriteTableCopy(const FileHandle& In, const TableLayout& Layout, int SourceFolder,
                                const std::string& SourcePath, const std::string& Dest, const TableMap& Map,
                                const std::function<void(std::uint64_t)>& Progress, const TableCopyPlace& Place)
{
    const auto create = [&Place](const std::string& path, unsigned mode, FileError* error) {
        if (Place.Folder < 0)
            return OutputFile::Create(path, error, DestKind::RegularOnly, mode);
        return OutputFile::CreateIn(Place.Folder, std::filesystem::path(path).filename().string(), error, mode);
    };
    TableCopyOutcome outcome;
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
        if (Place.MemoCopyRefusal) {
            outcome.Refusal = Place.MemoCopyRefusal(std::filesystem::path(outcome.MemoCopy).filename().string());
            if (!outcome.Refusal.empty())
                return fail(TableCopyOutcome::Status::MemoCopyRefused);
        }
        // The memo copy's name must not be the memo file itself (a copy the
        // program names is never written through a link, so its own entry is
        // what counts there).
        std::optional<FileIdentity> copy;
        if (Place.Folder >= 0) {
            struct stat st {};
            const std::string leaf = std::filesystem::path(outcome.MemoCopy).filename().string();
            if (::fstatat(Place.Folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                copy = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                    S_ISREG(st.st_mode)};
        } else {
            copy = IdentifyFile(outcome.MemoCopy);
        }
        if (copy && copy == IdentifyFile(found.Handle.Fd()))
            return fail(TableCopyOutcome::Status::MemoSameFile);
        if (!reader.Open(found.Handle, found.Format, &outcome.Error))
            return fail(TableCopyOutcome::Status::MemoReadFailed);
    }

    // An earlier table in Dest's place may have a memo file that the new
    // copy does not replace (it has none, or one of another extension):
    // it goes once the new copy stands, so no stale memo is left beside it.
    // It must be no file the caller keeps (an input, a copy of the same run).
    std::optional<std::string> staleMemo
        = EarlierMemoAt(Dest, Place.Folder, outcome.MemoCopy,
                        found.Handle.IsOpen() ? IdentifyFile(found.Handle.Fd()) : std::nullopt);
    if (staleMemo && Place.MemoCopyRefusal && !Place.MemoCopyRefusal(*staleMemo).empty())
        staleMemo.reset();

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

    const TableResult converted = ConvertTable(In, Layout, tableOut.Handle(), Map, memo ? &*memo : nullptr, Progress);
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
        default:
            return fail(TableCopyOutcome::Status::TableDestFailed);
        }
    }

    const auto removeStaleMemo = [&] {
        if (!staleMemo)
            return;
        std::string leaf;
        const FileHandle folder = Place.Folder >= 0 ? FileHandle() : OpenFolderOf(Dest, leaf);
        const int at = Place.Folder >= 0 ? Place.Folder : folder.Fd();
        if (at >= 0 && ::unlinkat(at, staleMemo->c_str(), 0) == 0)
            outcome.StaleMemoRemoved = *staleMemo;
    };
    if (!memoOut.IsOpen()) {
        if (!tableOut.Commit(&outcome.Error))
            return fail(TableCopyOutcome::Status::TableDestFailed);
        removeStaleMemo();
        return outcome;
    }
    // Both are complete and flushed before either takes its place; then the
    // table and its memo copy are renamed back to back, and when the memo
    // copy cannot follow, the table's place is given back as it was.
    const OutputFile::PairOutcome placed = OutputFile::CommitPair(tableOut, memoOut);
    if (!placed.Ok()) {
        outcome.Error = placed.Error;
        outcome.TableLeftInPlace = !placed.FirstRestored;
        return fail(placed.Failed == 0 ? TableCopyOutcome::Status::TableDestFailed
                                       : TableCopyOutcome::Status::MemoDestFailed);
    }
    removeStaleMemo();
    return outcome;
}

} // namespace zelmora::dbase
