#pragma once

// Writing the converted copy of a table together with its memo file: both
// are written in full as new files, and only then take their places.

#include "TableConverter.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <functional>
#include <optional>
#include <string>

namespace zelmora::dbase {

struct TableCopyOutcome {
    enum class Status {
        Saved,
        TableReadFailed,   // the table could not be read whole: nothing written
        MemoReadFailed,    // its memo file could not be opened or read: nothing written
        TableDestFailed,   // the copy could not be created or written: nothing written
        MemoDestFailed,    // the memo copy could not be created or written: nothing written
        MemoSameFile,      // the memo copy's name is the memo file itself: nothing written
        MemoRefused,       // the memo file is a symbolic link, FIFO, device or folder: nothing written
        MemoSeveral,       // several files could be its memo file, none by its exact name: nothing written
        MemoCopyRefused,   // the memo copy's place is refused by the caller (Refusal says why): nothing written
    };
    Status Result = Status::Saved;
    FileError Error;
    TableReport Report;
    std::optional<std::string> Memo;   // the memo file beside the table (MemoSeveral: the names found)
    std::string MemoCopy;              // the memo copy's name, when there is a memo file
    bool MemoExpected = false;         // the table has memo fields
    // The memo copy failed after the table's copy took its place, and the
    // table's place could not be given back: the new table stands alone.
    bool TableLeftInPlace = false;
    std::string Refusal;   // MemoCopyRefused: why
    // The memo file of an earlier table in the copy's place, removed since
    // the new copy does not replace it; empty when there was none.
    std::string StaleMemoRemoved;
    bool Ok() const { return Result == Status::Saved; }
    // The file the failure is about.
    std::string FailedFile(const std::string& Source, const std::string& Dest) const;
};

// Where copies whose names the program makes go: into the folder open as
// Folder, reached only through it, never through a symbolic link at the
// copy's name (OutputFile::CreateIn), with the permission bits NewMode.
struct TableCopyPlace {
    int Folder = -1;   // -1: Dest is a path written as the user gave it
    unsigned NewMode = 0666;
    // Asked before anything is written, with the memo copy's own name in
    // Folder: why it may not be written there (it is one of the run's inputs,
    // or holds a copy the run made), or an empty text.
    std::function<std::string(const std::string& MemoCopyLeaf)> MemoCopyRefusal;
};

// Converts the table open on In (at its start; Layout from ProbeTable) into
// Dest, and its memo file, when it has one, into the memo copy beside Dest.
// The table is SourcePath's last name in the folder open as SourceFolder,
// where its memo file is looked for (OpenMemoBeside); SourcePath names the
// memo file in the outcome. The memo copy is new with the memo file's own
// permission bits. Either both take their places or neither does.
TableCopyOutcome WriteTableCopy(const FileHandle& In, const TableLayout& Layout, int SourceFolder,
                                const std::string& SourcePath, const std::string& Dest, const TableMap& Map,
                                const std::function<void(std::uint64_t)>& Progress = {},
                                const TableCopyPlace& Place = {});
// The same with the folder of SourcePath opened for it.
TableCopyOutcome WriteTableCopy(const FileHandle& In, const TableLayout& Layout, const std::string& SourcePath,
                                const std::string& Dest, const TableMap& Map,
                                const std::function<void(std::uint64_t)>& Progress = {},
                                const TableCopyPlace& Place = {});

} // namespace zelmora::dbase
