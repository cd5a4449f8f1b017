#pragma once

#include "AlignedBuffer.h"
#include "ByteConverter.h"
#include "StandardPages.h"
#include "TextStage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zelmora {

// The block in which a file is read, converted and written. Larger than
// the window's chunk for throughput; memory stays a few blocks whatever the
// file's size.
inline constexpr std::size_t BlockSize = 128 * 1024;

// Converts blocks of source bytes to the output encoding. A page of the code
// page list goes through its byte map, then, for UTF-8, the Windows-1256
// character of each byte; a standard page through its decoder.
// With a stage, the text goes through it as read (shaped forms and all) and
// the stage writes the output encoding.
class Transcoder {
public:
    Transcoder(SourcePage From, TargetEncoding To, std::unique_ptr<TextStage> Stage = nullptr);

    // Converts up to BlockSize bytes. Block may be changed in place; the
    // result stays valid until the next call.
    std::span<const std::uint8_t> Convert(std::uint8_t* Block, std::size_t Count);
    // The end of one input: what a sequence cut off by it becomes (to be
    // written too), how many of its characters could not be converted
    // (undefined bytes, malformed sequences, characters Windows-1256 has no
    // place for: written as "?", or U+FFFD in UTF-8), and the byte offset of
    // the first. The next Convert starts a new input.
    struct InputEnd {
        std::span<const std::uint8_t> Tail;
        std::uint64_t Unrepresentable = 0;
        std::uint64_t FirstAt = 0;
    };
    InputEnd Finish();

private:
    // The block as read: in the output encoding, or UTF-8 as the page holds it for the stage.
    std::span<const std::uint8_t> Read(std::uint8_t* Block, std::size_t Count);

    struct Utf8Sequence {
        std::array<std::uint8_t, 4> Bytes{};   // padded, so each is copied whole
        std::uint8_t Length = 0;
    };

    ByteConverter converter_;
    bool utf8_ = false;
    std::array<Utf8Sequence, 256> utf8Of_{};   // by source byte, the map already applied
    std::optional<AlignedBuffer> utf8Block_;
    std::optional<SourceDecoder> decoder_;   // standard pages
    SourcePage from_;
    TargetEncoding target_;
    std::vector<std::uint8_t> tail_;
    std::unique_ptr<TextStage> stage_;
};

} // namespace zelmora
