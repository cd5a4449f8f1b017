#pragma once

// Which code page a file is in, judged by its text: a dBASE table by its
// character fields and text memos alone (never its header or numbers), any
// other file by its first bytes. What is read is bounded by bytes, whatever
// the file holds: the first MiB of a table and of its memo file, or the
// first MiB of any other file.

#include "DetectCodePage.h"
#include "TableLayout.h"
#include "uFileRourtin.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelmora {

struct DocumentDetection {
    Detection Found;
    std::optional<dbase::TableLayout> Table;   // the file is this table
    // A plain file's bytes read from where it stood: its conversion starts
    // with them. Empty for a table, which is read again from its start.
    std::vector<std::uint8_t> Sample;
    std::string MemoLeaf;  // a table's memo file found beside it (its name in the folder), or empty
    FileError ReadError;   // set when the file could not be read: Found means nothing
    bool Ok() const { return !ReadError; }
};

// Detects the page of the file open on In from where it stands (a table's
// header there). Folder and Leaf name it where its memo file is looked for
// (Folder < 0: nowhere). Raw takes a table for plain bytes.
DocumentDetection DetectDocument(const FileHandle& In, int Folder, const std::string& Leaf, bool Raw = false);

// The same for the file at Path, opened for it (a FIFO or device refused).
DocumentDetection DetectDocumentFile(const std::string& Path);

// Up to Limit bytes of the text of the file at Path, as detection reads it:
// a table's character fields and text memos (its memo file looked for
// beside it), any other file's first bytes. For a preview of the start of
// a file; empty when it cannot be read.
std::vector<std::uint8_t> DocumentTextSample(const std::string& Path, std::size_t Limit);

} // namespace zelmora
