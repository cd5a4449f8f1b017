#pragma once

// Lines stored in display order put back in reading order.
//
// Many old systems stored Arabic as the screen showed it: left to right, the
// letters of each word reversed, often in their shaped forms. A line is read
// as such a display of a right-to-left paragraph and turned into the text
// that the bidirectional algorithm lays out as exactly that line: Arabic
// runs reversed, Latin words and numbers kept left to right, brackets
// mirrored, each mark after its letter (as it was stored), and the shaped
// forms taken apart into letters (a lam-alef ligature into lam and alef).

#include "StandardPages.h"
#include "TextStage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelmora {

// The longest line put in reading order, in bytes of UTF-8; a longer line
// is written as it was stored, so memory stays bounded whatever the input.
inline constexpr std::size_t MaxOrderedLine = 1 << 20;

// One line (without its line end) from display order into reading order,
// shaped forms taken apart.
std::u16string ToReadingOrder(std::u16string_view Line);

// The stage that puts every line of a text in reading order and writes the
// output encoding (folded as the conversion folds). Line ends (LF, CR LF)
// stay as they are; a line over MaxOrderedLine stays as stored.
class VisualOrderStage final : public TextStage {
public:
    explicit VisualOrderStage(TargetEncoding To);
    ~VisualOrderStage() override;
    std::span<const std::uint8_t> Convert(std::span<const std::uint8_t> Utf8) override;
    std::span<const std::uint8_t> Finish() override;

    // Lines longer than MaxOrderedLine, left as stored.
    std::uint64_t LongLines() const { return longLines_; }

private:
    void Line(const std::uint8_t* Begin, const std::uint8_t* End);   // without its LF
    // Writes a line of right-to-left text and neutrals turned round; false
    // (nothing written) for a line that holds anything else.
    bool RightToLeftOnly(const std::uint8_t* Begin, const std::uint8_t* End);
    void Write(const std::uint8_t* Begin, const std::uint8_t* End);   // folded as it stands
    void Write(std::u16string_view Text);
    std::uint8_t* Room(std::size_t Bytes);   // at the end of the output
    void Put(std::uint8_t Byte);
    // Writes what is held of a line past the cap; LineEnded: all of it.
    void PassHeld(bool LineEnded);

public:
    struct Engine;

private:
    std::unique_ptr<Engine> engine_;
    TargetEncoding to_;
    std::vector<std::uint8_t> held_;   // the unfinished line
    bool passing_ = false;             // inside a line past the cap: written as it comes
    std::vector<std::uint8_t> out_;   // grows, never shrinks; used_ bytes of it hold the output
    std::size_t used_ = 0;
    std::uint64_t longLines_ = 0;
};

} // namespace zelmora
