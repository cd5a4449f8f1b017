#include "Crc32.h"

#include <array>

namespace zelmora::web {
namespace {

// Eight tables: table[k][b] is the CRC of byte b followed by k zero bytes,
// so eight input bytes are folded in with eight look-ups and no loop.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables MakeTables()
{
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

} // namespace

std::uint32_t Crc32(std::uint32_t Crc, const std::uint8_t* Data, std::size_t Count)
{
    std::uint32_t c = ~Crc;
    std::size_t i = 0;
    for (; i + 8 <= Count; i += 8) {
        const std::uint32_t lo = c ^ (static_cast<std::uint32_t>(Data[i]) | static_cast<std::uint32_t>(Data[i + 1]) << 8 |
                                      static_cast<std::uint32_t>(Data[i + 2]) << 16 | static_cast<std::uint32_t>(Data[i + 3]) << 24);
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^ kTables[4][lo >> 24] ^
            kTables[3][Data[i + 4]] ^ kTables[2][Data[i + 5]] ^ kTables[1][Data[i + 6]] ^ kTables[0][Data[i + 7]];
    }
    for (; i < Count; ++i)
        c = (c >> 8) ^ kTables[0][(c ^ Data[i]) & 0xFF];
    return ~c;
}

} // namespace zelmora::web
