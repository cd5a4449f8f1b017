#include "TableCopy.h"

#include <filesystem>

#include "MemoFile.h"

namespace zelmora::dbase {

std::string TableCopyOutcome::FailedFile(const std::string& Source, const std::string& Dest) const
{
    switch (Result) {
    case Status::TableReadFailed:
        return Source;
    case Status::MemoReadFailed:
        return Memo.value_or(Source);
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
                                const std::string& Dest, const ByteMap& Map,
                                const std::function<void(std::uint64_t)>& Progress, const TableCopyPlace& Place)
{
    const auto create = [&Place](const std::string& path, FileError* error) {
        if (Place.Folder < 0)
            return OutputFile::Create(path, error, DestKind::RegularOnly);
        return OutputFile::CreateIn(Place.Folder, std::filesystem::path(path).filename().string(), error,
                                    Place.NewMode);
    };
    TableCopyOutcome outcome;
    const auto fail = [&outcome](TableCopyOutcome::Status status) {
        outcome.Result = status;
        return outcome;
    };
    outcome.MemoExpected = Layout.HasMemoFields();
    outcome.Memo = FindMemoFile(SourcePath, Layout);

    FileHandle memoIn;
    MemoReader reader;
    OutputFile memoOut;
    if (outcome.Memo) {
        outcome.MemoCopy = MemoNameFor(Dest, *outcome.Memo);
        if (IsSameFile(*outcome.Memo, outcome.MemoCopy))
            return fail(TableCopyOutcome::Status::MemoSameFile);
        memoIn = OpenForReading(*outcome.Memo, &outcome.Error, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        if (!memoIn.IsOpen() || !reader.Open(memoIn, MemoFormatOf(*outcome.Memo, Layout), &outcome.Error))
            return fail(TableCopyOutcome::Status::MemoReadFailed);
    }

    OutputFile tableOut = create(Dest, &outcome.Error);
    if (!tableOut.IsOpen())
        return fail(TableCopyOutcome::Status::TableDestFailed);
    std::optional<MemoConverter> memo;
    const ByteConverter converter(Map);
    if (outcome.Memo) {
        memoOut = create(outcome.MemoCopy, &outcome.Error);
        if (!memoOut.IsOpen())
            return fail(TableCopyOutcome::Status::MemoDestFailed);
        bool readFailed = false;
        if (!CopyWhole(memoIn, memoOut.Handle(), &outcome.Error, readFailed))
            return fail(readFailed ? TableCopyOutcome::Status::MemoReadFailed : TableCopyOutcome::Status::MemoDestFailed);
        memo.emplace(reader, memoOut.Handle(), converter);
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

    if (!memoOut.IsOpen()) {
        if (!tableOut.Commit(&outcome.Error))
            return fail(TableCopyOutcome::Status::TableDestFailed);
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
    return outcome;
}

} // namespace zelmora::dbase
