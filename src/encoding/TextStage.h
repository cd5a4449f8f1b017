#pragma once

#include <cstdint>
#include <span>

namespace zelmora {

// How the lines of a text are stored: in reading order (as typed, what
// every program today expects), or in display order (left to right as a
// screen showed them, the letters of each Arabic word reversed).
enum class TextOrder { Logical, Visual };

// A step between reading a page and writing the output encoding: it takes
// the text as the page holds it, in UTF-8 (shaped forms and all), and writes
// the output encoding itself. Blocks come in any size; what the step holds
// back (an unfinished line) comes out of Finish.
class TextStage {
public:
    virtual ~TextStage() = default;
    // The output of a block; valid until the next call.
    virtual std::span<const std::uint8_t> Convert(std::span<const std::uint8_t> Utf8) = 0;
    // The end of one input: what was held back. The next Convert starts a new input.
    virtual std::span<const std::uint8_t> Finish() = 0;
};

} // namespace zelmora
