#include "TableRun.h"
#include "ReasonWords.h"

#include "DocumentDetect.h"
#include "MemoFile.h"
#include "StandardPages.h"
#include "TableByteMap.h"
#include "TableConverter.h"
#include "TableCopy.h"
#include "TableText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include <dirent.h>

#include <fcntl.h>
#include <unistd.h>

namespace zelmora::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoWidthKept
    = "a dBASE table keeps its fields' widths, so it is converted only into cp1256 from a single-byte code page; "
      "nothing written (--raw converts it byte for byte as text)";

// The byte map of a page into Windows-1256, one byte for one byte; tables
// are written only in Windows-1256.
std::optional<dbase::TableMap> ByteMapOf(SourcePage from, OutputEncoding to)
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

// The memo file beside the table Leaf in Folder, when there is one that can
// be read.
dbase::MemoLookup MemoOf(int folder, const std::string& leaf, const dbase::TableLayout& layout)
{
    if (folder < 0)
        return {};
    return dbase::OpenMemoBeside(folder, leaf, layout);
}

// The memo file's name as shown: the table's shown folder with its name.
std::string ShownMemo(const std::string& shownTable, const std::string& leaf)
{
    return (fs::path(shownTable).parent_path() / leaf).string();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

int InputFolder(const WalkedInput& Input, FolderChain& Folders, FileHandle& Named, std::string& Leaf)
{
    if (Input.Root) {
        Leaf = std::string(NamePart(Input.Relative));
        FileError error;
        std::string where;
        return Folders.Open(Input.Root, FolderPart(Input.Relative), Input.FollowLinks, false, error, where);
    }
    const fs::path path(Input.Path);
    Leaf = path.filename().string();
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    Named = FileHandle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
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
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (base < 0)
        return std::nullopt;
    return dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
}

std::optional<MemoOwner> TableRun::TableOfMemo(int Folder, const std::string& Leaf, const std::string& Shown) const
{
    if (options_.Raw || Folder < 0)
        return std::nullopt;
    const std::string::size_type dot = Leaf.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::string extension = Lower(Leaf.substr(dot));
    if (extension != ".dbt" && extension != ".fpt")
        return std::nullopt;
    const std::string stem = Leaf.substr(0, dot);

    std::vector<std::string> tables;
    const int listed = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() == stem.size() + 4 && name.compare(0, stem.size(), stem) == 0
                && Lower(name.substr(stem.size())) == ".dbf")
                tables.push_back(name);
        }
        ::closedir(folder);
    } else if (listed >= 0) {
        ::close(listed);
    }
    std::sort(tables.begin(), tables.end());
    for (const std::string& table : tables) {
        const FileHandle in = OpenForReadingAt(Folder, table, true, nullptr, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(in);
        if (!layout)
            continue;
        const dbase::MemoLookup memo = dbase::OpenMemoBeside(Folder, table, *layout);
        if (memo.What == dbase::MemoLookup::Found::Opened && memo.Leaf == Leaf)
            return MemoOwner{ShownMemo(Shown, table), IdentifyFile(in.Fd())};
    }
    return std::nullopt;
}

std::optional<dbase::TableMap> TableRun::MapFor(int Folder, const std::string& Leaf, const std::string& Shown,
                                                const FileHandle& In)
{
    SourcePage from = options_.From;
    if (options_.AutoFrom) {
        const Detection found = DetectDocument(In, Folder, Leaf).Found;
        from = found.Best;
        if (options_.Mode != OutputMode::Stream || ::isatty(streams_.Err) == 1) {
            char confidence[16];
            std::snprintf(confidence, sizeof confidence, "%.2f", found.Confidence);
            reporter_.Note(Shown, "converted from " + std::string(NameOf(from)) + " (detected, confidence "
                                      + confidence + ")");
        }
    }
    std::optional<dbase::TableMap> map = ByteMapOf(from, options_.To);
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
    const std::optional<dbase::TableMap> map = MapFor(Folder, Leaf, Shown, In);
    if (!map)
        return std::nullopt;
    std::uint64_t reported = 0;
    const std::string shownSource = (fs::path(Shown).parent_path() / Leaf).string();
    const dbase::TableCopyOutcome outcome
        = dbase::WriteTableCopy(In, Layout, Folder, shownSource, Target, *map, [&](std::uint64_t done) {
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
    if (outcome.MemoExpected && !outcome.Memo)
        reporter_.Note(Shown, "the table has memo fields but no memo file (.dbt or .fpt) beside it; the table "
                              "alone was converted");
    ReportKept(Shown, outcome.Report, outcome.Memo ? FileNameOf(*outcome.Memo) : "the memo file");
    return outcome.MemoCopy;
}

TableRun::Streamed TableRun::Stream(int Folder, const std::string& Leaf, const std::string& Shown,
                                    const FileHandle& In, const dbase::TableLayout& Layout, const FileHandle& Out,
                                    FileError& Error)
{
    const std::optional<dbase::TableMap> map = MapFor(Folder, Leaf, Shown, In);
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
    const dbase::MemoLookup memo = MemoOf(Folder, Leaf, Layout);
    if (!memo.Leaf.empty() && memo.What != dbase::MemoLookup::Found::Several)
        reporter_.Note(Shown, "its memo file " + ShownMemo(Shown, memo.Leaf) + " was not converted: -o and standard "
                                  "output get the table alone (--beside or -d writes both)");
    ReportKept(Shown, result.Report, "the memo file");
    return Streamed::Done;
}

} // namespace zelmora::cli
