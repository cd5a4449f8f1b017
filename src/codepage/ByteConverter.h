#pragma once

// A byte map prepared for converting large buffers quickly. The result is the
// same as ConvertBytes with the map: one look-up per byte by its value before
// conversion. On processors with AVX2 the look-up runs 32 bytes at a time, and
// only the rows of 16 bytes that the map changes cost anything.

#include "uCodePage.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelmora {

class ByteConverter {
public:
    explicit ByteConverter(const ByteMap& Map);
    explicit ByteConverter(const CodePageTable& Table) : ByteConverter(MakeByteMap(Table)) {}

    // Converts Count bytes of Buffer in place.
    void Convert(std::uint8_t* Buffer, std::size_t Count) const;
    // Converts only the bytes of Buffer whose byte in Mask is 0xFF; those
    // where Mask holds 0x00 stay as they are.
    void ConvertMasked(std::uint8_t* Buffer, const std::uint8_t* Mask, std::size_t Count) const;

    const ByteMap& Map() const { return map_; }
    // True when the map changes no byte at all.
    bool IsIdentity() const { return changedRowCount_ == 0; }

    // Test seam: false runs the plain one-byte-at-a-time loop on every processor.
    static void AllowVectorCodeForTesting(bool Allow);
    static bool HasVectorCode();

private:
    ByteMap map_;
    // rows_[r][lo] is the byte for the source byte r * 16 + lo.
    std::array<std::array<std::uint8_t, 16>, 16> rows_{};
    // The high nibbles whose row differs from the identity.
    std::array<std::uint8_t, 16> changedRows_{};
    std::size_t changedRowCount_ = 0;
};

} // namespace zelmora
