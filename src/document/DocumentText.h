#pragma once

// Reading a file as the converted text the window shows: through the same
// conversion as a saved copy into Windows-1256, its zero bytes turned into
// spaces and decoded one character per byte.

#include "ReadingOrderDetect.h"
#include "StandardPages.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelmora {

// The text view's limit, in UTF-16 units.
inline constexpr std::size_t MaxTextLength = 8388608;

// The page of an index of the window's code page list; an index outside the
// list converts nothing.
SourcePage PageOfIndex(std::int32_t Index);

// True for the index of a standard page in the window's code page list
// (after the eight pages that convert byte for byte).
inline bool IsStandardPage(std::int32_t Index)
{
    return Index >= static_cast<std::int32_t>(SourcePage::Utf8) && Index < static_cast<std::int32_t>(SourcePageCount);
}

struct DocumentText {
    std::u16string Text;
    bool TooLarge = false;   // stopped after the block that crossed MaxLength
    FileError ReadError;     // set when a read failed: the text holds what came before
};

// Reads File from where it stands. When the text grows past MaxLength,
// OnTooLarge runs once (the file still open) and reading stops; the text keeps
// the block that crossed the limit. A block whose read fails adds nothing,
// ends the reading and sets ReadError. Text stored in display order (Order
// Visual) is shown in reading order.
DocumentText ReadDocumentText(const FileHandle& File, SourcePage Page, std::size_t MaxLength = MaxTextLength,
                              const std::function<void()>& OnTooLarge = {}, TextOrder Order = TextOrder::Logical);

} // namespace zelmora
