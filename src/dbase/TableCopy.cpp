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
    if (!Source.empty() && !IsSameFile(Source, Dest)) {
        FileError error;
        in = OpenForReading(Source, &error);
        if (in.IsOpen())
            layout = ProbeTable(in);
    }
    if (!layout) {
        in.Close();
        outcome.Copy = SaveConvertedCopy(Source, Dest, Table, Convert, Chunk, Progress);
        return outcome;
    }

    outcome.IsTable = true;
    CodePageTable keep{};
    keep.fill(-1);
    const TableCopyOutcome copied = WriteTableCopy(in, *layout, Source, Dest, MakeByteMap(Convert ? Table : keep));
    outcome.Report = copied.Report;
    outcome.MemoCopy = copied.MemoCopy;
    outcome.MemoMissing = copied.MemoExpected && !copied.Memo;
    outcome.Copy.Error = copied.Error;
    // A failure of the table itself is about the copy, as for any file; the
    // memo file or its copy is named.
    if (copied.Result == TableCopyOutcome::Status::MemoReadFailed || copied.Result == TableCopyOutcome::Status::MemoDestFailed
        || copied.Result == TableCopyOutcome::Status::MemoSameFile)
        outcome.FailedFile = copied.FailedFile(Source, Dest);
    switch (copied.Result) {
    case TableCopyOutcome::Status::Saved:
        outcome.Copy.Result = CopyOutcome::Status::Saved;
        break;
    case TableCopyOutcome::Status::TableReadFailed:
    case TableCopyOutcome::Status::MemoReadFailed:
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
