#pragma once

// Reading a file as the converted text the window shows: chunk by chunk,
// each chunk converted in place, its zero bytes turned into spaces and
// decoded as Windows-1256 (one character per byte).

#include "uCodePage.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zelmora {

// The text view's limit, in UTF-16 units.
inline constexpr std::size_t MaxTextLength = 8388608;

struct DocumentText {
    std::u16string Text;
    bool TooLarge = false;   // stopped after the chunk that crossed MaxTextLength
    FileError ReadError;     // set when a read failed: the text holds what came before
};

// Reads File from where it stands. When the text grows past MaxLength,
// OnTooLarge runs once (the file still open) and reading stops; the text keeps
// the chunk that crossed the limit. A chunk whose read fails adds nothing,
// ends the reading and sets ReadError.
DocumentText ReadDocumentText(const FileHandle& File, const CodePageTable& Table, bool Convert,
                              std::size_t MaxLength = MaxTextLength,
                              const std::function<void()>& OnTooLarge = {});

} // namespace zelmora
