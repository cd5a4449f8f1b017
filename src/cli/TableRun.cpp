/*
 * Converts dBASE tables found among the inputs, either as a named copy with its memo file beside
 * it or streamed alone to a single output. Probe and TableOfMemo decide whether an input is a
 * table or another table's memo file, and both answer nothing under --raw. WriteCopy and Stream
 * each pick the source page through PageFor and run the table conversion with a progress callback.
 * Each then turns the resulting status into an error or a result, and calls ReportKept to note
 * what was left unchanged. Options, streams, reporter and the progress-bar pointer are held by
 * reference, so their owners must outlive this object.
 */
#include "TableRun.h"

#include "DocumentDetect.h"
#include "ReasonWords.h"
#include "TableCopy.h"
#include "TableStream.h"

#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace zelmora::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoWidthKept
    = "a dBASE table keeps its fields' widths, so it is converted only into cp1256 from a single-byte code page; "
      "nothing written (--raw converts it byte for byte as text)";

// For example, Plural(1, "record", "records") gives "1 record", and a count of 3 gives "3
// records".
std::string Plural(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string FileNameOf(const std::string& path)
{
    return fs::path(path).filename().string();
}

// The memo file's name as shown: the table's shown folder with its name.
std::string ShownMemo(const std::string& shownTable, const std::string& leaf)
{
    // For example, a table shown as data/a.dbf with leaf a.dbt gives data/a.dbt.
    return (fs::path(shownTable).parent_path() / leaf).string();
}

} // namespace

int InputFolder(const WalkedInput& Input, FolderChain& Folders, FileHandle& Named, std::string& Leaf)
{
    if (Input.Root) {
        Leaf = std::string(NamePart(Input.Relative));
        FileError error;
        std::string where;
        // The error and the location text from Folders.Open are dropped, so the caller sees only
        // the descriptor returned.
        return Folders.Open(Input.Root, FolderPart(Input.Relative), Input.FollowLinks, false, error, where);
    }
    // OpenFolderOf also fills Leaf. The handle is kept in Named so that the descriptor returned
    // stays open for the caller.
    Named = OpenFolderOf(Input.Path, Leaf);
    return Named.Fd();
}

TableRun::TableRun(const CliOptions& Options, const StandardStreams& Streams, Reporter& Errors,
                   const std::unique_ptr<ProgressBar>& Bar)
    : options_(Options), reporter_(Errors), streams_(Streams), bar_(Bar)
{
}

std::optional<dbase::TableLayout> TableRun::Probe(const FileHandle& In) const
{
    if (options_.Raw)
        return std::nullopt;
    return TableAt(In);
}

std::optional<MemoOwner> TableRun::TableOfMemo(int Folder, const std::string& Leaf, const std::string& Shown) const
{
    if (options_.Raw)
        return std::nullopt;
    // Nothing is returned when Leaf is not a memo file that belongs to a table in the same folder.
    const std::optional<TableOfMemoFile> table = zelmora::TableOfMemo(Folder, Leaf);
    if (!table)
        return std::nullopt;
    return MemoOwner{ShownMemo(Shown, table->Leaf), table->Identity};
}

SourcePage TableRun::PageFor(int Folder, const std::string& Leaf, const std::string& Shown, const FileHandle& In)
{
    // A page given on the command line is used as it is, with no detection.
    if (!options_.AutoFrom)
        return options_.From;
    const Detection found = DetectDocument(In, Folder, Leaf).Found;
    // The note is skipped only when output is streamed and standard error is not a terminal. For
    // example, a detected confidence of 0.876 is shown as "0.88".
    if (options_.Mode != OutputMode::Stream || ::isatty(streams_.Err) == 1) {
        char confidence[16];
        std::snprintf(confidence, sizeof confidence, "%.2f", found.Confidence);
        reporter_.Note(Shown, "converted from " + std::string(NameOf(found.Best)) + " (detected, confidence "
                                  + confidence + ")");
    }
    return found.Best;
}

void TableRun::ReportKept(const std::string& Shown, const dbase::TableReport& Report, const std::string& MemoName) const
{
    // Each check is independent, so one table can produce several notes. Only lost characters
    // count as an error.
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
    if (Report.OverlappingMemoPointers > 0)
        reporter_.Note(Shown, Plural(Report.OverlappingMemoPointers, "memo pointer points", "memo pointers point")
                                  + " inside another memo of " + MemoName + "; left as they were (that memo was "
                                  "converted once)");
    // Written all the same, with "?" in their place, but the run fails, as
    // for text.
    if (Report.Unrepresentable > 0)
        reporter_.Error(Shown, LostCharactersReason(Report.Unrepresentable, Report.FirstUnrepresentableAt,
                                                    options_.To, Report.FirstUnrepresentableInMemo ? MemoName : ""));
}

std::optional<std::string> TableRun::WriteCopy(int Folder, const std::string& Leaf, const std::string& Shown,
                                               const FileHandle& In, const dbase::TableLayout& Layout,
                                               const std::string& Target, const dbase::TableCopyPlace& Place)
{
    // A map exists only when the table can keep its field widths. Without one, nothing is written
    // and the run counts an error.
    const std::optional<dbase::TableMap> map = TableMapFor(PageFor(Folder, Leaf, Shown, In), options_.To);
    if (!map) {
        reporter_.Error(Shown, NoWidthKept);
        return std::nullopt;
    }
    // The conversion reports a running total, and reported holds the last total so the bar gets
    // only the difference. For example, totals of 100 then 250 give AddBytes(100) then
    // AddBytes(150).
    std::uint64_t reported = 0;
    // The source as it is named in messages: the folder part of Shown joined with Leaf.
    const std::string shownSource = (fs::path(Shown).parent_path() / Leaf).string();
    const dbase::TableCopyOutcome outcome
        = dbase::WriteTableCopy(In, Layout, Folder, shownSource, Target, *map, [&](std::uint64_t done) {
              bar_->AddBytes(done - reported);
              reported = done;
          }, Place);
    using Status = dbase::TableCopyOutcome::Status;
    // FailedFile picks the table or the memo file, source or target, that the failing step
    // touched. The read, refused-memo and write cases use it.
    const std::string failed = outcome.FailedFile(Shown, Target);
    switch (outcome.Result) {
    case Status::Saved:
        break;
    case Status::TableReadFailed:
    case Status::MemoReadFailed:
        reporter_.Error(failed, "cannot read: " + Words(outcome.Error) + "; nothing written");
        return std::nullopt;
    case Status::MemoRefused:
        reporter_.Error(failed, "refused as the memo file of " + Shown + ": " + Words(outcome.Error)
                                    + "; nothing written");
        return std::nullopt;
    case Status::MemoSeveral:
        reporter_.Error(Shown, "refused: several files could be its memo file (" + outcome.Memo.value_or("")
                                   + "), none by its exact name; nothing written");
        return std::nullopt;
    case Status::MemoCopyRefused:
        reporter_.Error(Shown, outcome.Refusal);
        return std::nullopt;
    case Status::MemoSameFile:
        reporter_.Error(Shown, "refused: the memo copy " + outcome.MemoCopy + " is the same file as "
                                   + outcome.Memo.value_or("the memo file") + "; nothing written");
        return std::nullopt;
    case Status::TableDestFailed:
    case Status::MemoDestFailed:
        reporter_.Error(failed, "cannot write: " + Words(outcome.Error) + "; nothing written");
        return std::nullopt;
    }
    // A table that declares memo fields but has no memo file beside it is still converted, with a
    // note.
    if (outcome.MemoExpected && !outcome.Memo)
        reporter_.Note(Shown, "the table has memo fields but no memo file (.dbt or .fpt) beside it; the table "
                              "alone was converted");
    // Names the memo file in the notes when one was found, and otherwise uses the generic words.
    ReportKept(Shown, outcome.Report, outcome.Memo ? FileNameOf(*outcome.Memo) : "the memo file");
    return outcome.MemoCopy;
}

TableRun::Streamed TableRun::Stream(int Folder, const std::string& Leaf, const std::string& Shown,
                                    const FileHandle& In, const dbase::TableLayout& Layout, const FileHandle& Out,
                                    FileError& Error)
{
    // Same running-total-to-difference conversion as in WriteCopy.
    std::uint64_t reported = 0;
    const TableStreamOutcome outcome
        = StreamTable(In, Layout, Folder, Leaf, PageFor(Folder, Leaf, Shown, In), options_.To, Out,
                      [&](std::uint64_t done) {
                          bar_->AddBytes(done - reported);
                          reported = done;
                      });
    using Status = TableStreamOutcome::Status;
    switch (outcome.Result) {
    case Status::Done:
        break;
    case Status::NeedsOneByte:
        reporter_.Error(Shown, NoWidthKept);
        return Streamed::Refused;
    case Status::ReadFailed:
        // Read and write failures are not reported here. The status and Error are returned for the
        // caller to report.
        Error = outcome.Error;
        return Streamed::ReadFailed;
    case Status::WriteFailed:
        Error = outcome.Error;
        return Streamed::WriteFailed;
    }
    // MemoLeft names a memo file found beside the table that this output could not carry.
    if (!outcome.MemoLeft.empty())
        reporter_.Note(Shown, "its memo file " + ShownMemo(Shown, outcome.MemoLeft) + " was not converted: -o and "
                                  "standard output get the table alone (--beside or -d writes both)");
    ReportKept(Shown, outcome.Report, "the memo file");
    return Streamed::Done;
}

} // namespace zelmora::cli
