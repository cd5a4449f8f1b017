#pragma once

// What "Save As..." writes: the converted copy of a whole file. A dBASE
// table keeps its structure and takes its memo file along (under the copy's
// name); any other file goes through the same conversion as its text.

#include "ConvertStream.h"
#include "ReadingOrderDetect.h"
#include "StandardPages.h"
#include "TableConverter.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <string>

namespace zelmora {

struct CopyOutcome {
    enum class Status {
        Saved,
        SameFile,           // the destination is the source itself: nothing written
        SourceFailed,       // the source is missing or cannot be read: nothing written
        DestFailed,         // the destination cannot be created or written: left as it was
        Cancelled,          // stopped by the progress callback: the destination left as it was
        TableNeedsOneByte,  // a table cannot keep its fields' widths from this page: nothing written
    };
    Status Result = Status::Saved;
    FileError Error;
    bool Ok() const { return Result == Status::Saved; }
};

// Why the copy or its memo copy could not be written, where errno alone
// does not say it.
enum class CopyFailureCause {
    Errno,          // Copy.Error says it
    Folder,         // a folder holds the name
    DanglingLink,   // a symbolic link to nothing holds the name (never written through)
};

struct DocumentCopyOutcome {
    CopyOutcome Copy;
    bool IsTable = false;
    dbase::TableReport Report;
    std::string MemoCopy;        // written beside Dest
    std::string FailedFile;      // the memo file or memo copy a failure is about; empty for the table
    bool MemoMissing = false;    // the table has memo fields but no memo file was found
    // The memo copy failed after the table's copy took its place, which
    // could not be given back: the new table stands without its memo copy.
    bool TableLeftInPlace = false;
    std::uint64_t Unrepresentable = 0;   // characters written as "?" (U+FFFD in UTF-8)
    std::uint64_t FirstAt = 0;           // the source offset of the first of them
    CopyFailureCause Cause = CopyFailureCause::Errno;   // with DestFailed
};

// Converts Source from Page into Dest. Dest is an all-or-nothing output that
// must be a regular file or new, and is never Source itself. An empty
// Source (no current file) gives an empty Dest. Progress is told of a plain
// file's copy and may cancel it (a table's copy goes whole). A plain file
// stored in display order (Order Visual) is written in reading order; a
// table's fields keep their order.
DocumentCopyOutcome SaveDocumentCopy(const std::string& Source, const std::string& Dest, SourcePage Page,
                                     TargetEncoding To = TargetEncoding::Cp1256, const CopyProgress& Progress = {},
                                     TextOrder Order = TextOrder::Logical);

// A table's converted copy written straight into Dest, and its memo copy
// beside it, for a front end that makes its copies in a folder of its own
// in memory and hands them on (the web page): nothing is placed all or
// nothing, and no earlier copy is looked for. The table at Source is
// converted from Page into Windows-1256 as Save As converts it, its memo
// file found beside it the same way. A file that is no table: SourceFailed,
// IsTable false.
DocumentCopyOutcome WriteTableCopyInMemory(const std::string& Source, const std::string& Dest, SourcePage Page);

} // namespace zelmora
