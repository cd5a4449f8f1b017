#pragma once

#include "StandardPages.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelmora {

// How much of a file detection reads: its first MiB.
inline constexpr std::size_t DetectSampleSize = 1024 * 1024;

struct PageLikelihood {
    SourcePage Page = SourcePage::Windows;
    double Confidence = 0;   // 0..1; pages that give the same text share one value
};

struct Detection {
    SourcePage Best = SourcePage::Windows;
    double Confidence = 0;                 // 0..1
    std::vector<PageLikelihood> Ranking;   // every candidate, best first
};

// Which page wrote Sample (the start of a file)? Candidates: the eight pages
// of the code page list (WINDOWS also stands for plain ASCII), UTF-8, IBM864,
// CP720, ISO-8859-6, MACARABIC, and UTF-16 when a byte-order mark opens the
// sample. Pages that turn the sample into the same Windows-1256 text are one
// answer; of them the one whose own reading scores best is named (on a tie,
// plain letters before shaped forms, then SourcePage order). An empty or
// ASCII-only sample is WINDOWS (or UTF-8, which reads it alike).
Detection DetectCodePage(std::span<const std::uint8_t> Sample);

} // namespace zelmora
