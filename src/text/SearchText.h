#pragma once

// Finding a piece of text in a string of UTF-16 units, forwards or backwards.

#include <cstdint>
#include <string_view>

namespace zelmora {

// Positions count from 1 (the first unit of Text is position 1); the result is
// the position of the first unit of the occurrence found, or -1 for none.
//
// Downward: the first occurrence that begins at or after StartPosition (a
// StartPosition below 1 counts as 1). Upward: the last occurrence whose final
// unit lies at or before StartPosition (a StartPosition beyond the text counts
// as its end, one below 1 finds nothing). Overlapping occurrences are all
// found. An empty Pattern finds nothing.
//
// Without MatchCase the ASCII letters a..z equal A..Z; no other character is
// folded. Time is linear in the lengths of Text and Pattern whatever they hold.
std::int32_t SearchText(std::u16string_view Text, std::u16string_view Pattern, std::int32_t StartPosition,
                        bool MatchCase, bool Downward);

} // namespace zelmora
