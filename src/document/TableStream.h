#pragma once

// A table converted onto a stream (a named output or standard output): the
// table alone, its memo file left as it is and named. And the questions a
// front end asks about tables before it converts one: which byte map keeps
// the fields' widths, and which table a memo file belongs to.

#include "StandardPages.h"
#include "TableConverter.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zelmora {

// The layout of the table open on In from where it stands (its header
// there), when it is a dBASE table; nothing for any other file.
std::optional<dbase::TableLayout> TableAt(const FileHandle& In);

// The byte map a table's text goes through from Page into To: one
// Windows-1256 byte for each byte, so the fields keep their widths. Nothing
// when that cannot be (UTF-8 or UTF-16 on either side).
std::optional<dbase::TableMap> TableMapFor(SourcePage Page, TargetEncoding To);

struct TableStreamOutcome {
    enum class Status {
        Done,
        NeedsOneByte,   // the page cannot keep the fields' widths: nothing written
        ReadFailed,     // the table could not be read to its end
        WriteFailed,    // the output could not be written
    };
    Status Result = Status::Done;
    FileError Error;
    dbase::TableReport Report;
    // The memo file beside the table, which a stream does not carry: left as
    // it is. Empty when there is none (or several could be it).
    std::string MemoLeft;
    bool Ok() const { return Result == Status::Done; }
};

// Converts the table open on In (at its start; Layout from ProbeTable) from
// Page into Out. The table is Leaf in the folder open as Folder (-1: none,
// standard input), where its memo file is looked for to be named.
TableStreamOutcome StreamTable(const FileHandle& In, const dbase::TableLayout& Layout, int Folder,
                               const std::string& Leaf, SourcePage Page, TargetEncoding To, const FileHandle& Out,
                               const std::function<void(std::uint64_t)>& Progress = {});

// The table Leaf (a .dbt or .fpt) is the memo file of, in the folder open
// as Folder: the first table there by name whose memo file it is.
struct TableOfMemoFile {
    std::string Leaf;
    std::optional<FileIdentity> Identity;
};
std::optional<TableOfMemoFile> TableOfMemo(int Folder, const std::string& Leaf);

} // namespace zelmora
