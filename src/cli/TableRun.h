#pragma once

// dBASE tables among the converter's inputs: converted with their structure
// kept, each with its memo file when the copy has a name of its own.

#include "CliOptions.h"
#include "ConversionRun.h"
#include "FolderChain.h"
#include "InputWalk.h"
#include "ProgressBar.h"
#include "Reporter.h"
#include "TableCopy.h"
#include "TableLayout.h"
#include "uCodePage.h"
#include "uFileRourtin.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::cli {

// The folder an input is in, where its memo file is looked for: a walked
// input's from its root through Folders (valid until Folders' next use), a
// named one's parent opened into Named (O_PATH). Leaf is the input's name
// there. -1 when it cannot be opened.
int InputFolder(const WalkedInput& Input, FolderChain& Folders, FileHandle& Named, std::string& Leaf);

// The table a memo file goes with, in the folder it is in.
struct MemoOwner {
    std::string Table;                   // as shown: the memo's own folder part and the table's name
    std::optional<FileIdentity> Identity;
};

class TableRun {
public:
    TableRun(const CliOptions& Options, const StandardStreams& Streams, Reporter& Errors,
             const std::unique_ptr<ProgressBar>& Bar);

    // The layout of the input open on In when it is a table (and --raw was
    // not given); nothing for every other file.
    std::optional<dbase::TableLayout> Probe(const FileHandle& In) const;

    // --beside and -d: writes the converted table to Target and its memo
    // file, when it has one, beside it, both in Place's folder. The table
    // is Leaf in the folder open as Folder, where its memo file is looked
    // for. The name of the memo copy written, or an empty string; nothing
    // when the table was not written (the failure is reported).
    std::optional<std::string> WriteCopy(int Folder, const std::string& Leaf, const std::string& Shown,
                                         const FileHandle& In, const dbase::TableLayout& Layout,
                                         const std::string& Target, const dbase::TableCopyPlace& Place);

    // The table beside the memo file Leaf in the folder open as Folder
    // (shown as Shown) when it is that table's memo file (and --raw was not
    // given): a memo file goes with its table, never on its own beside it.
    std::optional<MemoOwner> TableOfMemo(int Folder, const std::string& Leaf, const std::string& Shown) const;

    // -o and standard output: the converted table alone, written to Out.
    // Folder and Leaf as for WriteCopy (-1 for standard input).
    enum class Streamed { Done, Refused, ReadFailed, WriteFailed };
    Streamed Stream(int Folder, const std::string& Leaf, const std::string& Shown, const FileHandle& In,
                    const dbase::TableLayout& Layout, const FileHandle& Out, FileError& Error);

private:
    // The page the table's text is in: the one given, or detected from
    // its text (and said).
    SourcePage PageFor(int Folder, const std::string& Leaf, const std::string& Shown, const FileHandle& In);
    // Notes what was kept as it was; an error for characters lost.
    void ReportKept(const std::string& Shown, const dbase::TableReport& Report, const std::string& MemoName) const;

    const CliOptions& options_;
    Reporter& reporter_;
    const StandardStreams& streams_;
    const std::unique_ptr<ProgressBar>& bar_;
};

} // namespace zelmora::cli
