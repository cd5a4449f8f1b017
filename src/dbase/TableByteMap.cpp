/*
 * Builds the one-byte-for-one-byte map a table's text goes through, and tells whether the map
 * loses any source byte.
 */
#include "TableByteMap.h"

#include "uCodePage.h"

#include <algorithm>

namespace zelmora::dbase {

bool TableMap::LosesAny() const
{
    return std::find(Lost.begin(), Lost.end(), true) != Lost.end();
}

std::optional<TableMap> TableByteMap(SourcePage From)
{
    if (From == SourcePage::Utf8 || From == SourcePage::Utf16)
        return std::nullopt;
    // A legacy page's map is built from its ready table and wrapped with no byte marked lost.
    if (IsLegacyPage(From)) {
        CodePageTable table{};
        BuildCodePageTable(static_cast<CodePageIndex>(From), table);
        return TableMap(MakeByteMap(table));
    }
    TableMap map;
    // Starts at byte 1, so byte 0 keeps the NUL set by the constructor and is never marked lost.
    for (std::size_t byte = 1; byte < map.Bytes.size(); ++byte) {
        std::uint8_t out[MaxFoldBytes];
        const char32_t c = StandardPageChar(From, static_cast<std::uint8_t>(byte));
        const bool fits = c != U'\uFFFD' && FoldToCp1256(c, out) == 1;
        map.Bytes[byte] = fits ? out[0] : static_cast<std::uint8_t>('?');
        map.Lost[byte] = !fits;
    }
    return map;
}

} // namespace zelmora::dbase
