/*
 * Answers the table questions asked before or during stream output. It finds a table header at the
 * handle's current position, chooses the one-byte map, and converts a table onto an output without
 * its memo. It also works out which table owns a given memo file. StreamTable converts first and
 * looks for the memo afterwards only to name it in the outcome. TableOfMemo works backwards from a
 * .dbt or .fpt name: it lists the same-stem .dbf files in sorted order, probes each, and takes the
 * first one whose memo lookup opens exactly that name.
 */
#include "TableStream.h"

#include "MemoFile.h"
#include "TableByteMap.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zelmora {
namespace {

std::string Lower(std::string text)
{
    // Casting to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names in the folder open as Folder that are Stem with a .dbf
// extension in any letter case, sorted.
std::vector<std::string> TablesNamed(int Folder, const std::string& Stem)
{
    std::vector<std::string> tables;
    // A second descriptor for the folder is opened because closedir closes the descriptor given to
    // fdopendir; Folder stays open for the caller. If fdopendir fails, this descriptor is closed
    // by hand.
    const int listed = ::openat(Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            // The name must be exactly four bytes longer than the stem. The stem must match with
            // its case, and the extension in any case. With stem "Sales", "Sales.DBF" matches but
            // "sales.dbf" does not.
            if (name.size() == Stem.size() + 4 && name.compare(0, Stem.size(), Stem) == 0
                && Lower(name.substr(Stem.size())) == ".dbf")
                tables.push_back(name);
        }
        ::closedir(folder);
    } else if (listed >= 0) {
        ::close(listed);
    }
    // Sorting by bytes makes "first" the same on every listing, with uppercase before lowercase:
    // "a.DBF" comes before "a.dbf".
    std::sort(tables.begin(), tables.end());
    return tables;
}

} // namespace

std::optional<dbase::TableLayout> TableAt(const FileHandle& In)
{
    // A zero move from SEEK_CUR reads the current offset without changing it. On a pipe it fails,
    // so no layout is reported.
    const off_t base = ::lseek(In.Fd(), 0, SEEK_CUR);
    if (base < 0)
        return std::nullopt;
    return dbase::ProbeTable(In, static_cast<std::uint64_t>(base));
}

std::optional<dbase::TableMap> TableMapFor(SourcePage Page, TargetEncoding To)
{
    // Only a Windows-1256 target gets a map; every other target gets nothing.
    if (To != TargetEncoding::Cp1256)
        return std::nullopt;
    return dbase::TableByteMap(Page);
}

TableStreamOutcome StreamTable(const FileHandle& In, const dbase::TableLayout& Layout, int Folder,
                               const std::string& Leaf, SourcePage Page, TargetEncoding To, const FileHandle& Out,
                               const std::function<void(std::uint64_t)>& Progress)
{
    TableStreamOutcome outcome;
    const std::optional<dbase::TableMap> map = TableMapFor(Page, To);
    if (!map) {
        outcome.Result = TableStreamOutcome::Status::NeedsOneByte;
        return outcome;
    }
    // No memo converter is passed, so only the table's own bytes reach Out.
    const dbase::TableResult result = dbase::ConvertTable(In, Layout, Out, *map, nullptr, Progress);
    outcome.Report = result.Report;
    if (!result.Ok()) {
        outcome.Error = result.Error;
        // Only a table read failure counts as ReadFailed; every other failure is reported as a
        // write failure.
        outcome.Result = result.Failed == dbase::TableResult::Failure::ReadTable ? TableStreamOutcome::Status::ReadFailed
                                                                                 : TableStreamOutcome::Status::WriteFailed;
        return outcome;
    }
    // The memo is looked for only after a successful conversion and only when there is a folder,
    // which standard input lacks. Several candidates give no single name.
    if (Folder >= 0) {
        const dbase::MemoLookup memo = dbase::OpenMemoBeside(Folder, Leaf, Layout);
        if (!memo.Leaf.empty() && memo.What != dbase::MemoLookup::Found::Several)
            outcome.MemoLeft = memo.Leaf;
    }
    return outcome;
}

std::optional<TableOfMemoFile> TableOfMemo(int Folder, const std::string& Leaf)
{
    if (Folder < 0)
        return std::nullopt;
    const std::string::size_type dot = Leaf.rfind('.');
    // A name that starts with its only dot, such as ".dbt", has no stem to match a table by.
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    const std::string extension = Lower(Leaf.substr(dot));
    if (extension != ".dbt" && extension != ".fpt")
        return std::nullopt;
    for (const std::string& table : TablesNamed(Folder, Leaf.substr(0, dot))) {
        const FileHandle in = OpenForReadingAt(Folder, table, true, nullptr, OpenKind::RegularOnly, ReadSharing::DenyWrite);
        // A candidate whose probe yields no layout is skipped.
        const std::optional<dbase::TableLayout> layout = dbase::ProbeTable(in);
        if (!layout)
            continue;
        const dbase::MemoLookup memo = dbase::OpenMemoBeside(Folder, table, *layout);
        // The memo that OpenMemoBeside picks must have exactly this leaf, letter case included.
        // The identity comes from the table's open descriptor.
        if (memo.What == dbase::MemoLookup::Found::Opened && memo.Leaf == Leaf)
            return TableOfMemoFile{table, IdentifyFile(in.Fd())};
    }
    return std::nullopt;
}

} // namespace zelmora
