#pragma once

// A file in a standard page (UTF-8, UTF-16, IBM864, CP720, ISO-8859-6,
// MACARABIC) as the window shows and saves it: through the page's decoder
// into Windows-1256, the characters Windows-1256 lacks written as "?".

#include "ConvertedCopy.h"
#include "DocumentText.h"
#include "StandardPages.h"
#include "uFileRourtin.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelmora {

// True for the index of a standard page in the window's code page list
// (after the eight pages that convert byte for byte).
inline bool IsStandardPage(std::int32_t Index)
{
    return Index >= static_cast<std::int32_t>(SourcePage::Utf8) && Index < static_cast<std::int32_t>(SourcePageCount);
}

// Reads File from where it stands, decoded to Windows-1256 and shown as
// ReadDocumentText shows a page of the list (zero bytes as spaces, the same
// limit and the same OnTooLarge).
DocumentText ReadDecodedText(const FileHandle& File, SourcePage Page, std::size_t MaxLength = MaxTextLength,
                             const std::function<void()>& OnTooLarge = {});

struct DecodedCopyOutcome {
    CopyOutcome Copy;
    std::uint64_t Unrepresentable = 0;   // characters written as "?"
};

// Writes the Windows-1256 copy of Source to Dest, as SaveConvertedCopy does
// for the pages of the list: never onto Source itself, Dest replaced only
// when complete. Progress is called with the source bytes done after each
// chunk, and may stop the copy.
DecodedCopyOutcome SaveDecodedCopy(const std::string& Source, const std::string& Dest, SourcePage Page,
                                   std::size_t Chunk = ChunkSize, const CopyProgress& Progress = {});

} // namespace zelmora
