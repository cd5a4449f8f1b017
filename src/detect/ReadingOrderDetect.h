#pragma once

// Whether a text is stored in reading order or in display order (the
// letters of each Arabic word reversed, as a screen showed them left to
// right), judged from the text alone.

#include "StandardPages.h"
#include "TextStage.h"

#include <cstdint>
#include <span>

namespace zelmora {

struct OrderDetection {
    TextOrder Order = TextOrder::Logical;
    // How sure: the share of the evidence that speaks for the order named;
    // 0 when the text gave none (no Arabic words), which is read as logical.
    double Confidence = 0;
    // The words that spoke: by their shaped forms, by the lexicon.
    std::uint32_t FormVotes = 0;
    std::uint32_t WordVotes = 0;
};

// Sample: the start of a file in Page. Where the page stores shaped forms
// their places say it outright: a word that starts with an initial form at
// its right end is stored in display order. Otherwise the words that the
// lexicon knows, as stored against reversed, and the letters that only end
// a word (teh marbuta, alef maksura) at a word's left or right end. A text
// is called visual only on clear evidence: one in reading order is never
// turned round.
OrderDetection DetectTextOrder(std::span<const std::uint8_t> Sample, SourcePage Page);

} // namespace zelmora
