#include "TableRun.h"

#include "DetectCodePage.h"
#include "MemoFile.h"
#include "StandardPages.h"
#include "TableByteMap.h"
#include "TableConverter.h"
#include "TableCopy.h"
#include "TableText.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace zelmora::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoWidthKept
    = "a dBASE table keeps its fields' widths, so it is converted only into cp1256 from a single-byte code page; "
      "nothing written (--raw converts it byte for byte as text)";

// The byte map of a page into Windows-1256, one byte for one byte; tables
// are written only in Windows-1256.
std::optional<ByteMap> ByteMapOf(SourcePage from, OutputEncoding to)
{
    if (to != OutputEncoding::Cp1256)
        return std::nullopt;
    return dbase::TableByteMap(from);
}

std::string Plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

} // namespace

TableRun::TableRun(const CliOptions& Options, const StandardStreams& Streams, Reporter& Errors,
                   const std::unique_ptr<ProgressBar>& Bar)
    : options_(Options), reporter_(Errors), streams_(Streams), bar_(Bar)
{
}

std::optional<dbase::TableLayout> TableRun::Probe(const FileHandle& In) const
{
    if (options_.Raw)
        return std::nullopt;
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (base < 0)
        return std::nullopt;
    return dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
}

std::optional<std::string> TableRun::TableOfMemo(const std::string& Name) const
{
    if (options_.Raw)
        return std::nullopt;
    const fs::path memo(Name);
    std::string extension = memo.extension().string();
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".dbt" && extension != ".fpt")
        return std::nullopt;
    std::error_code ec;
    const fs::path folder = memo.parent_path().empty() ? fs::path(".") : memo.parent_path();
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string candidate = entry.path().extension().string();
        for (char& c : candidate)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (candidate != ".dbf" || entry.path().stem() != memo.stem())
            continue;
        const std::string table = (memo.parent_path() / entry.path().filename()).string();
        const FileHandle in = OpenForReading(table, nullptr, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(in);
        if (!layout)
            continue;
        const std::optional<std::string> found = dbase::FindMemoFile(table, *layout);
        if (found && IsSameFile(*found, Name))
            return table;
    }
    return std::nullopt;
}

std::optional<ByteMap> TableRun::MapFor(const std::string& Name, const std::string& Shown, const FileHandle& In,
                                        std::uint64_t Base, const dbase::TableLayout& Layout)
{
    SourcePage from = options_.From;
    if (options_.AutoFrom) {
        const std::optional<std::string> memo = Name.empty() ? std::nullopt : dbase::FindMemoFile(Name, Layout);
        const std::vector<std::uint8_t> text = dbase::TableTextSample(In, Base, Layout, memo, DetectSampleSize);
        const Detection found = DetectCodePage(text);
        from = found.Best;
        if (options_.Mode != OutputMode::Stream || ::isatty(streams_.Err) == 1) {
            char confidence[16];
            std::snprintf(confidence, sizeof confidence, "%.2f", found.Confidence);
            reporter_.Note(Shown, "converted from " + std::string(NameOf(from)) + " (detected, confidence "
                                      + confidence + ")");
        }
    }
    std::optional<ByteMap> map = ByteMapOf(from, options_.To);
    if (!map)
        reporter_.Error(Shown, NoWidthKept);
    return map;
}

void TableRun::ReportKept(const std::string& Shown, const dbase::TableReport& Report, const std::string& MemoName) const
{
    if (Report.IsShort())
        reporter_.Note(Shown, "the table ends short: " + Plural(Report.MissingRecords, "record", "records")
                                  + " the header counts are missing; the whole records were converted, "
                                  + Plural(Report.PartialBytes, "byte", "bytes") + " of a cut-off record kept as they were");
    if (Report.TrailingBytes > 0)
        reporter_.Note(Shown, Plural(Report.TrailingBytes, "byte", "bytes")
                                  + " after the records kept as they were");
    if (Report.BadMemoPointers > 0)
        reporter_.Note(Shown, Plural(Report.BadMemoPointers, "memo pointer points", "memo pointers point")
                                  + " outside " + MemoName + " or past its end; left as they were");
}

std::optional<std::string> TableRun::WriteCopy(const std::string& Name, const std::string& Shown, const FileHandle& In,
                                               const dbase::TableLayout& Layout, const std::string& Target,
                                               const dbase::TableCopyPlace& Place)
{
    const std::optional<ByteMap> map = MapFor(Name, Shown, In, 0, Layout);
    if (!map)
        return std::nullopt;
    std::uint64_t reported = 0;
    const dbase::TableCopyOutcome outcome
        = dbase::WriteTableCopy(In, Layout, Name, Target, *map, [&](std::uint64_t done) {
              bar_->AddBytes(done - reported);
              reported = done;
          }, Place);
    using Status = dbase::TableCopyOutcome::Status;
    const std::string failed = outcome.FailedFile(Shown, Target);
    switch (outcome.Result) {
    case Status::Saved:
        break;
    case Status::TableReadFailed:
    case Status::MemoReadFailed:
        reporter_.Error(failed, "cannot read: " + outcome.Error.Message() + "; nothing written");
        return std::nullopt;
    case Status::MemoSameFile:
        reporter_.Error(Shown, "refused: the memo copy " + outcome.MemoCopy + " is the same file as "
                                   + outcome.Memo.value_or("the memo file") + "; nothing written");
        return std::nullopt;
    case Status::TableDestFailed:
    case Status::MemoDestFailed:
        reporter_.Error(failed, "cannot write: " + outcome.Error.Message() + "; nothing written");
        return std::nullopt;
    }
    if (outcome.MemoExpected && !outcome.Memo)
        reporter_.Note(Shown, "the table has memo fields but no memo file (.dbt or .fpt) beside it; the table "
                              "alone was converted");
    ReportKept(Shown, outcome.Report, outcome.Memo ? FileNameOf(*outcome.Memo) : "the memo file");
    return outcome.MemoCopy;
}

TableRun::Streamed TableRun::Stream(const std::string& Name, const std::string& Shown, bool IsStandardInput,
                                    const FileHandle& In, const dbase::TableLayout& Layout, const FileHandle& Out,
                                    FileError& Error)
{
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    const std::optional<ByteMap> map
        = MapFor(IsStandardInput ? std::string() : Name, Shown, In, base < 0 ? 0 : static_cast<std::uint64_t>(base), Layout);
    if (!map)
        return Streamed::Refused;
    std::uint64_t reported = 0;
    const dbase::TableResult result = dbase::ConvertTable(In, Layout, Out, *map, nullptr, [&](std::uint64_t done) {
        bar_->AddBytes(done - reported);
        reported = done;
    });
    if (!result.Ok()) {
        Error = result.Error;
        return result.Failed == dbase::TableResult::Failure::ReadTable ? Streamed::ReadFailed : Streamed::WriteFailed;
    }
    const std::optional<std::string> memo = IsStandardInput ? std::nullopt : dbase::FindMemoFile(Name, Layout);
    if (memo)
        reporter_.Note(Shown, "its memo file " + *memo + " was not converted: -o and standard output get the table "
                                  "alone (--beside or -d writes both)");
    ReportKept(Shown, result.Report, "the memo file");
    return Streamed::Done;
}

bool TableTextSample(const CliOptions& Options, const FileHandle& In, const std::string& Name,
                     std::vector<std::uint8_t>& Sample)
{
    if (Options.Raw)
        return false;
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (base < 0)
        return false;
    const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
    if (!layout)
        return false;
    const std::optional<std::string> memo = Name.empty() ? std::nullopt : dbase::FindMemoFile(Name, *layout);
    Sample = dbase::TableTextSample(In, static_cast<std::uint64_t>(base), *layout, memo, DetectSampleSize);
    return true;
}

} // namespace zelmora::cli
