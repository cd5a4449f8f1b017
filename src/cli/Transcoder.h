#pragma once

#include "AlignedBuffer.h"
#include "ByteConverter.h"
#include "CliOptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zelmora::cli {

// The block in which the converter reads, converts and writes. Larger than
// the window's chunk for throughput; memory stays a few blocks whatever the
// file's size.
inline constexpr std::size_t BlockSize = 128 * 1024;

// Converts blocks of source bytes to the output encoding: the code page's
// byte map, then, for UTF-8, the Windows-1256 character of each byte.
class Transcoder {
public:
    Transcoder(CodePageIndex From, OutputEncoding To);

    // Converts up to BlockSize bytes. Block may be changed in place; the
    // result stays valid until the next call.
    std::span<const std::uint8_t> Convert(std::uint8_t* Block, std::size_t Count);

private:
    struct Utf8Sequence {
        std::array<std::uint8_t, 4> Bytes{};   // padded, so each is copied whole
        std::uint8_t Length = 0;
    };

    ByteConverter converter_;
    bool utf8_ = false;
    std::array<Utf8Sequence, 256> utf8Of_{};   // by source byte, the map already applied
    std::optional<AlignedBuffer> utf8Block_;
};

} // namespace zelmora::cli
