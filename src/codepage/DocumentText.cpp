/*
 * Reads a file into the window's text in one pass. A single byte map, built from the table and the
 * zero-to-space rule, is applied to each full chunk. Each chunk is then widened to UTF-16 and
 * appended, until the end of the file, a read error or the length limit.
 */
#include "DocumentText.h"

#include "AnsiCodePage.h"

#include <algorithm>
#include <array>

namespace zelmora {

DocumentText ReadDocumentText(const FileHandle& File, const CodePageTable& Table, bool Convert, std::size_t MaxLength,
                              const std::function<void()>& OnTooLarge)
{
    DocumentText result;
    const std::int64_t size = FileSize64(File);
    // One UTF-16 unit per byte, and the loop may overshoot MaxLength by one chunk, so this covers
    // the whole text without regrowth.
    if (size > 0)
        result.Text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(MaxLength + ChunkSize))));

    // The conversion and the zero-to-space rule folded into one byte map.
    ByteMap map = MakeByteMap(Table);
    if (!Convert)
        for (std::size_t b = 0; b < map.size(); ++b)
            map[b] = static_cast<std::uint8_t>(b);
    // Applied to the map's outputs, so a byte the table converts to 0 also shows as a space; with
    // Convert false only a real 0 byte does.
    for (std::uint8_t& b : map)
        if (b == 0)
            b = 0x20;

    std::array<std::uint8_t, ChunkSize> buffer{};
    for (;;) {
        const std::int64_t n = ReadFull(File, buffer.data(), buffer.size(), &result.ReadError);
        if (n <= 0)
            break;
        const auto count = static_cast<std::size_t>(n);
        ConvertBytes(map, buffer.data(), count);
        AppendAnsiAsUtf16(result.Text, buffer.data(), count);
        if (result.Text.size() > MaxLength) {
            result.TooLarge = true;
            if (OnTooLarge)
                OnTooLarge();
            break;
        }
    }
    return result;
}

} // namespace zelmora
