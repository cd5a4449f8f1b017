#pragma once

// A byte map prepared for converting large buffers quickly. The result is the
// same as ConvertBytes with the map: one look-up per byte by its value before
// conversion. On processors with AVX-512 VBMI the whole 256-byte map is looked
// up 64 bytes at a time with two permutes; with AVX2, 32 bytes at a time, and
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
    void Convert(std::uint8_t* Buffer, std::size_t Count) const { Convert(Buffer, Buffer, Count); }
    // Converts Count bytes of In into Out: the same buffer, or two that do
    // not overlap. Reading the source once and writing the result once is
    // what lets a converter copy no more than a plain copy does.
    void Convert(const std::uint8_t* In, std::uint8_t* Out, std::size_t Count) const;
    // Converts only the bytes of Buffer whose byte in Mask is 0xFF; those
    // where Mask holds 0x00 stay as they are.
    void ConvertMasked(std::uint8_t* Buffer, const std::uint8_t* Mask, std::size_t Count) const;

    const ByteMap& Map() const { return map_; }
    // True when the map changes no byte at all.
    bool IsIdentity() const { return changedRowCount_ == 0; }

    // The widest code the processor runs; tests may ask for less.
    enum class VectorCode { None, Avx2, Avx512 };
    // Test seam: the widest code allowed (None: the plain one-byte-at-a-time
    // loop on every processor).
    static void LimitVectorCodeForTesting(VectorCode Most);
    static VectorCode VectorCodeInUse();

private:
    ByteMap map_;
    // rows_[r][lo] is the byte for the source byte r * 16 + lo.
    std::array<std::array<std::uint8_t, 16>, 16> rows_{};
    // The high nibbles whose row differs from the identity.
    std::array<std::uint8_t, 16> changedRows_{};
    std::size_t changedRowCount_ = 0;
};

} // namespace zelmora
