// Fuzzes the byte conversion: the fast converter (vector and plain paths, at
// any alignment and length) against the one-byte-at-a-time table conversion,
// and the UTF-8 transcoder against the plain Windows-1256 to UTF-8 form.
//
// Input: the first byte picks the code page (its value modulo 8, or an index
// out of range when the high bit is set), the second an offset into the
// buffer; the rest is the text.

#include "AnsiCodePage.h"
#include "ByteConverter.h"
#include "Transcoder.h"
#include "uCodePage.h"
#include "FuzzCheck.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelmora;
    if (size < 2)
        return 0;
    const CodePageIndex page = (data[0] & 0x80) ? 100 + data[0] : data[0] % CodePageCount;
    const std::size_t offset = data[1] % 64;
    data += 2;
    size -= 2;
    if (size == 0)
        return 0;
    if (size > BlockSize)
        size = BlockSize;

    CodePageTable table{};
    BuildCodePageTable(page, table);

    // The reference: the table conversion, one byte at a time.
    std::vector<std::uint8_t> expected(data, data + size);
    ConvertBytes(table, expected.data(), static_cast<std::int32_t>(expected.size()));

    // The same map reduced to bytes gives the same result.
    std::vector<std::uint8_t> mapped(data, data + size);
    ConvertBytes(MakeByteMap(table), mapped.data(), mapped.size());
    Check(mapped == expected);

    // The fast converter, from an unaligned start, with and without vector code.
    std::vector<std::uint8_t> buffer(offset + size + 64, 0xA5);
    const ByteConverter converter(table);
    using VectorCode = ByteConverter::VectorCode;
    for (const VectorCode vector : {VectorCode::Avx512, VectorCode::Avx2, VectorCode::None}) {
        ByteConverter::LimitVectorCodeForTesting(vector);
        std::memcpy(buffer.data() + offset, data, size);
        converter.Convert(buffer.data() + offset, size);
        Check(std::memcmp(buffer.data() + offset, expected.data(), size) == 0);
        // Bytes around the piece are never touched.
        for (std::size_t i = 0; i < offset; ++i)
            Check(buffer[i] == 0xA5);
        for (std::size_t i = offset + size; i < buffer.size(); ++i)
            Check(buffer[i] == 0xA5);
    }
    ByteConverter::LimitVectorCodeForTesting(VectorCode::Avx512);

    // Both output encodings of the transcoder.
    if (page >= 0 && page < static_cast<CodePageIndex>(CodePageCount)) {
        // Built once per code page: each holds a block of output.
        static std::array<std::unique_ptr<Transcoder>, 2 * CodePageCount> transcoders;
        auto& cp1256 = transcoders[static_cast<std::size_t>(page)];
        auto& utf8 = transcoders[CodePageCount + static_cast<std::size_t>(page)];
        if (!cp1256) {
            cp1256 = std::make_unique<Transcoder>(static_cast<zelmora::SourcePage>(page), TargetEncoding::Cp1256);
            utf8 = std::make_unique<Transcoder>(static_cast<zelmora::SourcePage>(page), TargetEncoding::Utf8);
        }

        std::vector<std::uint8_t> block(data, data + size);
        const auto windows = cp1256->Convert(block.data(), block.size());
        Check(windows.size() == size && std::memcmp(windows.data(), expected.data(), size) == 0);

        std::vector<std::uint8_t> again(data, data + size);
        const auto text = utf8->Convert(again.data(), again.size());
        std::string reference;
        AppendAnsiAsUtf8(reference, expected.data(), expected.size());
        Check(text.size() == reference.size() && std::memcmp(text.data(), reference.data(), text.size()) == 0);
    }
    return 0;
}
