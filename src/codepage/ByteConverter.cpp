/*
 * Applies a 256-entry byte map to a buffer in place, optionally only where a mask selects. The
 * constructor splits the map into 16 rows of 16 by high nibble and records the rows that differ
 * from identity, so an identity map makes every call return at once. Convert and ConvertMasked
 * take an AVX2 path for 64 bytes or more when the build targets x86-64 with GCC or Clang, the CPU
 * has AVX2 and the test switch allows it. Otherwise they use a scalar loop. For plain conversion
 * both paths produce the same bytes, since rows_ holds the map itself.
 */
#include "ByteConverter.h"

#include <atomic>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZELMORA_HAVE_AVX2_PATH 1
#include <immintrin.h>
#endif

namespace zelmora {
namespace {

// Atomic, so setting it on one thread while others read it through HasVectorCode is not a data
// race.
std::atomic<bool> g_allowVector{true};

void ConvertScalar(const ByteMap& map, std::uint8_t* buffer, std::size_t count)
{
    std::size_t i = 0;
    // Eight bytes per pass, then a tail loop; for example, a count of 13 does one pass of 8 and 5
    // single bytes.
    for (; i + 8 <= count; i += 8) {
        buffer[i] = map[buffer[i]];
        buffer[i + 1] = map[buffer[i + 1]];
        buffer[i + 2] = map[buffer[i + 2]];
        buffer[i + 3] = map[buffer[i + 3]];
        buffer[i + 4] = map[buffer[i + 4]];
        buffer[i + 5] = map[buffer[i + 5]];
        buffer[i + 6] = map[buffer[i + 6]];
        buffer[i + 7] = map[buffer[i + 7]];
    }
    for (; i < count; ++i)
        buffer[i] = map[buffer[i]];
}

void ConvertScalarMasked(const ByteMap& map, std::uint8_t* buffer, const std::uint8_t* mask, std::size_t count)
{
    // Any nonzero mask byte selects its byte here.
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
                                                 std::uint8_t* buffer, std::size_t count,
                                                 const std::uint8_t* mask = nullptr)
{
    // Sized 16 because there are at most 16 changed rows, one per high nibble.
    __m256i table[16];
    __m256i rowId[16];
    for (std::size_t k = 0; k < changedCount; ++k) {
        // The row is broadcast to both 128-bit lanes, since shuffle_epi8 looks up only within each
        // lane.
        table[k] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[changed[k]].data())));
        rowId[k] = _mm256_set1_epi8(static_cast<char>(changed[k]));
    }
    const __m256i low4 = _mm256_set1_epi8(0x0F);

    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buffer + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(buffer + i + 32));
        // The 16-bit shift pulls in bits from the neighbouring byte, and masking with 0x0F leaves
        // only each byte's own high nibble. For example, 0xC8 gives row 12 and column 8.
        const __m256i hiA = _mm256_and_si256(_mm256_srli_epi16(a, 4), low4);
        const __m256i hiB = _mm256_and_si256(_mm256_srli_epi16(b, 4), low4);
        const __m256i loA = _mm256_and_si256(a, low4);
        const __m256i loB = _mm256_and_si256(b, low4);
        __m256i outA = a;
        __m256i outB = b;
        for (std::size_t k = 0; k < changedCount; ++k) {
            // For each changed row, the shuffle looks up all 32 columns and the compare keeps the
            // result only in bytes of that row. A byte in an unchanged row is never selected and
            // keeps its value.
            outA = _mm256_blendv_epi8(outA, _mm256_shuffle_epi8(table[k], loA), _mm256_cmpeq_epi8(hiA, rowId[k]));
            outB = _mm256_blendv_epi8(outB, _mm256_shuffle_epi8(table[k], loB), _mm256_cmpeq_epi8(hiB, rowId[k]));
        }
        if (mask) {
            // Only the bytes the mask selects take the converted value.
            outA = _mm256_blendv_epi8(a, outA, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i)));
            outB = _mm256_blendv_epi8(b, outB, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + i + 32)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer + i), outA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(buffer + i + 32), outB);
    }
    // The remaining fewer than 64 bytes are looked up directly in rows, with the same mask rule as
    // the scalar path.
    for (; i < count; ++i) {
        const std::uint8_t byte = buffer[i];
        if (!mask || mask[i])
            buffer[i] = rows[byte >> 4][byte & 0x0F];
    }
}

bool CpuHasAvx2()
{
    // The static runs the CPU check only on the first call.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

ByteConverter::ByteConverter(const ByteMap& Map) : map_(Map)
{
    // Example: a map that differs from identity only in bytes 0xC0 to 0xCF lists just row 12, so
    // the vector loop does one shuffle per 32 bytes.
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

void ByteConverter::Convert(std::uint8_t* Buffer, std::size_t Count) const
{
    // With no changed row the map is identity, and the buffer is already its own result.
    if (changedRowCount_ == 0 || Count == 0)
        return;
#ifdef ZELMORA_HAVE_AVX2_PATH
    // Fewer than 64 bytes cannot fill one pass of the vector loop, so the scalar loop handles
    // them.
    if (Count >= 64 && HasVectorCode()) {
        ConvertAvx2(rows_, changedRows_, changedRowCount_, Buffer, Count);
        return;
    }
#endif
    ConvertScalar(map_, Buffer, Count);
}

void ByteConverter::ConvertMasked(std::uint8_t* Buffer, const std::uint8_t* Mask, std::size_t Count) const
{
    if (changedRowCount_ == 0 || Count == 0)
        return;
#ifdef ZELMORA_HAVE_AVX2_PATH
    if (Count >= 64 && HasVectorCode()) {
        ConvertAvx2(rows_, changedRows_, changedRowCount_, Buffer, Count, Mask);
        return;
    }
#endif
    ConvertScalarMasked(map_, Buffer, Mask, Count);
}

void ByteConverter::AllowVectorCodeForTesting(bool Allow)
{
    // Affects every ByteConverter in the process from the next call on.
    g_allowVector = Allow;
}

bool ByteConverter::HasVectorCode()
{
#ifdef ZELMORA_HAVE_AVX2_PATH
    // The build check, the test switch and the CPU check must all hold before the vector path is
    // used.
    return g_allowVector && CpuHasAvx2();
#else
    return false;
#endif
}

} // namespace zelmora
