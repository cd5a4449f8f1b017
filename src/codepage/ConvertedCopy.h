#pragma once

// Writing the converted copy of a whole file, as "Save As..." does.

#include "uCodePage.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <string>

namespace zelmora {

struct CopyOutcome {
    enum class Status {
        Saved,
        SameFile,         // the destination is the source itself: nothing written
        SourceFailed,     // the source is missing or cannot be read: nothing written
        DestFailed,       // the destination cannot be created or written: left as it was
        Cancelled,        // stopped by the progress callback: the destination left as it was
    };
    Status Result = Status::Saved;
    FileError Error;
    bool Ok() const { return Result == Status::Saved; }
};

// Converts Source chunk by chunk (Chunk bytes at a time, one buffer) into
// Dest. The copy is an OutputFile: it replaces Dest only when complete, and
// Dest must be a regular file or new. An empty Source (no current file) gives
// an empty Dest. Progress, when given, is called after each chunk and may
// stop the copy.
CopyOutcome SaveConvertedCopy(const std::string& Source, const std::string& Dest, const CodePageTable& Table,
                              bool Convert, std::size_t Chunk = ChunkSize, const CopyProgress& Progress = {});

} // namespace zelmora
