#pragma once

// Opening a file as a document: what the name stands for (a document, a
// folder, nothing), the file open for reading, and whether it changed on
// disk since. The window asks here instead of asking the file system.

#include "uFileRourtin.h"

#include <optional>
#include <string>

namespace zelmora {

enum class DocumentPlace {
    Present,   // a file (symbolic links followed); a FIFO or device counts, so opening it is refused with a reason
    Missing,   // nothing of that name
    Folder,    // a folder, which is no document
};
DocumentPlace PlaceOfDocument(const std::string& Path);

struct OpenedDocument {
    FileHandle File;
    DocumentPlace Place = DocumentPlace::Present;
    FileError Error;                  // the file is there but could not be opened
    std::optional<FileStamp> Stamp;   // the file as it was opened
    bool Ok() const { return File.IsOpen(); }
};

// Opens Path for reading, sharing denied; a FIFO or device is refused at
// once, never waited on.
OpenedDocument OpenDocumentFile(const std::string& Path);

// True when the file at Path is there and is no longer the one Stamp was
// taken of (another file under its name, another size or time). A file
// that is gone is left to the copy, which says it cannot be read.
bool DocumentChangedSince(const std::string& Path, const FileStamp& Stamp);

} // namespace zelmora
