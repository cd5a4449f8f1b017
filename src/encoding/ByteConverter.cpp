/*
 * Implements ByteConverter with three code paths that produce the same bytes: plain look-ups, AVX2
 * shuffles by 16-byte row, and AVX-512 VBMI permutes over the whole map. The constructor splits
 * the map into 16 rows and records which rows differ from the identity. Convert and ConvertMasked
 * return early for an identity map. Otherwise they take the widest path that both the processor
 * and the test limit allow. The AVX2 path is used only for 64 bytes or more, and shorter buffers
 * go to the plain loop. The vector paths are compiled only for x86-64 with GCC or Clang.
 */
#include "ByteConverter.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZELMORA_HAVE_AVX2_PATH 1
#include <immintrin.h>
#endif

namespace zelmora {
namespace {

// Starts at the widest code, so the processor decides unless a test lowers the limit. It is
// atomic, so VectorCodeInUse on any thread reads a whole value.
std::atomic<ByteConverter::VectorCode> g_mostVector{ByteConverter::VectorCode::Avx512};

void ConvertScalar(const ByteMap& map, const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    std::size_t i = 0;
    // Unrolled by eight; the loop after it converts the last count % 8 bytes.
    for (; i + 8 <= count; i += 8) {
        out[i] = map[in[i]];
        out[i + 1] = map[in[i + 1]];
        out[i + 2] = map[in[i + 2]];
        out[i + 3] = map[in[i + 3]];
        out[i + 4] = map[in[i + 4]];
        out[i + 5] = map[in[i + 5]];
        out[i + 6] = map[in[i + 6]];
        out[i + 7] = map[in[i + 7]];
    }
    for (; i < count; ++i)
        out[i] = map[in[i]];
}

void ConvertScalarMasked(const ByteMap& map, std::uint8_t* buffer, const std::uint8_t* mask, std::size_t count)
{
    // Any nonzero mask byte selects here, while the vector paths test only the top bit. Only 0x00
    // and 0xFF therefore give the same result on every path.
    for (std::size_t i = 0; i < count; ++i)
        buffer[i] = mask[i] ? map[buffer[i]] : buffer[i];
}

#ifdef ZELMORA_HAVE_AVX2_PATH

// Splits each byte into its high nibble (the row) and low nibble (the column).
// Every changed row is looked up for all 32 bytes with one shuffle, and its
// result kept only in the bytes whose high nibble is that row; bytes in
// unchanged rows keep their value.
__attribute__((target("avx2"))) void ConvertAvx2(const std::array<std::array<std::uint8_t, 16>, 16>& rows,
                                                 const std::array<std::uint8_t, 16>& changed, std::size_t changedCount,
                                                 const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                                 const std::uint8_t* mask = nullptr)
{
    __m256i table[16];
    __m256i rowId[16];
    // Only changed rows get a table and an id, at most 16, so unchanged rows cost nothing per
    // block.
    for (std::size_t k = 0; k < changedCount; ++k) {
        table[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[changed[k]].data())));
        rowId[k] = _mm256_set1_epi8(static_cast<char>(changed[k]));
    }
    const __m256i low4 = _mm256_set1_epi8(0x0F);

    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32));
        // The 16-bit shift carries bits in from the neighbouring byte, and the 0x0F mask drops
        // them. Byte 0xC7 gives high nibble 0xC and low nibble 0x7.
        const __m256i hiA = _mm256_and_si256(_mm256_srli_epi16(a, 4), low4);
        const __m256i hiB = _mm256_and_si256(_mm256_srli_epi16(b, 4), low4);
        const __m256i loA = _mm256_and_si256(a, low4);
        const __m256i loB = _mm256_and_si256(b, low4);
        __m256i outA = a;
        __m256i outB = b;
        for (std::size_t k = 0; k < changedCount; ++k) {
            // shuffle_epi8 looks up within each 128-bit lane, which is why each row was broadcast
            // to both lanes. An index byte with its top bit set would give zero, but loA never
            // exceeds 0x0F.
            outA = _mm256_blendv_epi8(outA, _mm256_shuffle_epi8(table[k], loA), _mm256_cmpeq_epi8(hiA, rowId[k]));
            outB = _mm256_blendv_epi8(outB, _mm256_shuffle_epi8(table[k], loB), _mm256_cmpeq_epi8(hiB, rowId[k]));
        }
        if (mask) {
            // Only the bytes the mask selects take the converted value.
            outA = _mm256_blendv_epi8(a, outA, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)));
            outB = _mm256_blendv_epi8(b, outB, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i + 32)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), outA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 32), outB);
    }
    for (; i < count; ++i) {
        // The tail uses rows_, which holds the same values as the map, so it matches the vector
        // result.
        const std::uint8_t byte = in[i];
        out[i] = !mask || mask[i] ? rows[byte >> 4][byte & 0x0F] : byte;
    }
}

// The whole map in four 64-byte registers: one two-table permute looks up the
// low half (bytes 0-127), one the high half, and the byte's top bit picks.
// The last piece shorter than 64 bytes is read and written under a mask.
#define ZELMORA_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

struct VbmiMap {
    __m512i T0, T1, T2, T3;
};

ZELMORA_VBMI inline __m512i LookUpVbmi(const VbmiMap& map, __m512i x)
{
    const __m512i low = _mm512_permutex2var_epi8(map.T0, x, map.T1);
    const __m512i high = _mm512_permutex2var_epi8(map.T2, x, map.T3);
    // Each permute uses the low 7 bits of a byte as its index into 128 table bytes, and the byte's
    // top bit picks the half. Byte 0x85 takes position 5 of T2:T3, which is map[133].
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

// With Mask, only the bytes whose mask byte has its top bit (0xFF) change.
ZELMORA_VBMI void ConvertVbmi(const ByteMap& bytes, const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                              const std::uint8_t* mask = nullptr)
{
    const VbmiMap map{_mm512_loadu_si512(bytes.data()), _mm512_loadu_si512(bytes.data() + 64),
                      _mm512_loadu_si512(bytes.data() + 128), _mm512_loadu_si512(bytes.data() + 192)};
    std::size_t i = 0;
    if (mask) {
        for (; i < count; i += 64) {
            const std::size_t left = count - i;
            // With 10 bytes left, piece has its low 10 bits set. Masked loads fill the unselected
            // bytes with zeros and masked stores skip them, so nothing past Count is read or
            // written.
            const __mmask64 piece = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
            const __m512i x = _mm512_maskz_loadu_epi8(piece, in + i);
            const __mmask64 text = _mm512_movepi8_mask(_mm512_maskz_loadu_epi8(piece, mask + i));
            _mm512_mask_storeu_epi8(out + i, piece, _mm512_mask_blend_epi8(text, x, LookUpVbmi(map, x)));
        }
        return;
    }
    // Two 64-byte blocks are converted per pass. The loop after it handles the rest, including a
    // final piece shorter than 64 bytes.
    for (; i + 128 <= count; i += 128) {
        const __m512i a = _mm512_loadu_si512(in + i);
        const __m512i b = _mm512_loadu_si512(in + i + 64);
        _mm512_storeu_si512(out + i, LookUpVbmi(map, a));
        _mm512_storeu_si512(out + i + 64, LookUpVbmi(map, b));
    }
    for (; i < count; i += 64) {
        const std::size_t left = count - i;
        const __mmask64 piece = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
        _mm512_mask_storeu_epi8(out + i, piece, LookUpVbmi(map, _mm512_maskz_loadu_epi8(piece, in + i)));
    }
}

#undef ZELMORA_VBMI

bool CpuHasAvx2()
{
    // The static local caches the processor query after the first call.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool CpuHasVbmi()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                            && __builtin_cpu_supports("avx512vbmi");
    return has;
}

#endif

} // namespace

ByteConverter::ByteConverter(const ByteMap& Map) : map_(Map)
{
    // Row r and column c hold the source byte r * 16 + c, so byte 0x4B is stored at rows_[4][11].
    for (std::size_t row = 0; row < 16; ++row) {
        bool changed = false;
        for (std::size_t col = 0; col < 16; ++col) {
            const std::size_t byte = row * 16 + col;
            rows_[row][col] = map_[byte];
            changed = changed || map_[byte] != byte;
        }
        if (changed)
            changedRows_[changedRowCount_++] = static_cast<std::uint8_t>(row);
    }
}

void ByteConverter::Convert(const std::uint8_t* In, std::uint8_t* Out, std::size_t Count) const
{
    if (Count == 0)
        return;
    // An identity map becomes a copy, or nothing at all when the conversion is in place.
    if (changedRowCount_ == 0) {
        if (In != Out)
            std::memcpy(Out, In, Count);
        return;
    }
    switch (VectorCodeInUse()) {
#ifdef ZELMORA_HAVE_AVX2_PATH
    case VectorCode::Avx512:
        ConvertVbmi(map_, In, Out, Count);
        return;
    case VectorCode::Avx2:
        // Under 64 bytes the AVX2 loop would convert nothing in vector form, so the plain loop is
        // used instead.
        if (Count >= 64) {
            ConvertAvx2(rows_, changedRows_, changedRowCount_, In, Out, Count);
            return;
        }
        break;
#endif
    default:
        break;
    }
    ConvertScalar(map_, In, Out, Count);
}

void ByteConverter::ConvertMasked(std::uint8_t* Buffer, const std::uint8_t* Mask, std::size_t Count) const
{
    if (changedRowCount_ == 0 || Count == 0)
        return;
    switch (VectorCodeInUse()) {
#ifdef ZELMORA_HAVE_AVX2_PATH
    case VectorCode::Avx512:
        ConvertVbmi(map_, Buffer, Buffer, Count, Mask);
        return;
    case VectorCode::Avx2:
        if (Count >= 64) {
            ConvertAvx2(rows_, changedRows_, changedRowCount_, Buffer, Buffer, Count, Mask);
            return;
        }
        break;
#endif
    default:
        break;
    }
    ConvertScalarMasked(map_, Buffer, Mask, Count);
}

void ByteConverter::LimitVectorCodeForTesting(VectorCode Most)
{
    g_mostVector = Most;
}

ByteConverter::VectorCode ByteConverter::VectorCodeInUse()
{
#ifdef ZELMORA_HAVE_AVX2_PATH
    // Avx512 is used when the limit allows it and the processor has VBMI. Otherwise Avx2 is used
    // whenever the limit is not None and the processor has AVX2. Builds without the vector paths
    // always report None.
    const VectorCode most = g_mostVector;
    if (most == VectorCode::Avx512 && CpuHasVbmi())
        return VectorCode::Avx512;
    if (most != VectorCode::None && CpuHasAvx2())
        return VectorCode::Avx2;
#endif
    return VectorCode::None;
}

} // namespace zelmora
