#pragma once

#include <cstddef>
#include <cstdint>

namespace zelmora::web {

// The CRC-32 of ZIP entries (reflected polynomial 0xEDB88320), continued
// from Crc over Count more bytes; 0 starts a new one.
std::uint32_t Crc32(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Count);

} // namespace zelmora::web
