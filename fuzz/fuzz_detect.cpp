// Fuzzes what reads a file of unknown origin before it is converted: code
// page detection and the decoders of the standard pages (UTF-8, UTF-16, the
// single-byte Arabic pages).
//
// Detection must give a confidence between 0 and 1 and name its best page
// first. Each decoder must give the same bytes whether the input comes in one
// block or is split at any point, and its UTF-8 output must be valid UTF-8.
//
// Input: a split byte, then the file's bytes.

#include "DetectCodePage.h"
#include "StandardPages.h"
#include "FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {


bool ValidUtf8(const std::vector<std::uint8_t>& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t b = text[i];
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

std::vector<std::uint8_t> Decode(zelmora::SourcePage page, zelmora::TargetEncoding to,
                                 std::span<const std::uint8_t> bytes, std::size_t split)
{
    zelmora::SourceDecoder decoder(page, to);
    std::vector<std::uint8_t> out;
    const auto append = [&](std::span<const std::uint8_t> part) { out.insert(out.end(), part.begin(), part.end()); };
    append(decoder.Convert(bytes.data(), split));
    append(decoder.Convert(bytes.data() + split, bytes.size() - split));
    append(decoder.Finish());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    const zelmora::Detection found = zelmora::DetectCodePage(bytes);
    Check(found.Confidence >= 0.0 && found.Confidence <= 1.0);
    Check(!found.Ranking.empty() && found.Ranking.front().Page == found.Best);
    for (const auto& entry : found.Ranking)
        Check(entry.Confidence >= 0.0 && entry.Confidence <= 1.0);

    for (std::size_t p = 0; p < zelmora::SourcePageCount; ++p) {
        const auto page = static_cast<zelmora::SourcePage>(p);
        if (zelmora::IsLegacyPage(page))
            continue;
        for (const auto to : {zelmora::TargetEncoding::Cp1256, zelmora::TargetEncoding::Utf8}) {
            const std::vector<std::uint8_t> whole = Decode(page, to, bytes, bytes.size());
            Check(Decode(page, to, bytes, split) == whole);
            if (to == zelmora::TargetEncoding::Utf8)
                Check(ValidUtf8(whole));
        }
    }
    return 0;
}
