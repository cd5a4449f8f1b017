#include "TableByteMap.h"

#include "uCodePage.h"

namespace zelmora::dbase {

std::optional<ByteMap> TableByteMap(SourcePage From)
{
    if (From == SourcePage::Utf8 || From == SourcePage::Utf16)
        return std::nullopt;
    if (IsLegacyPage(From)) {
        CodePageTable table{};
        BuildCodePageTable(static_cast<CodePageIndex>(From), table);
        return MakeByteMap(table);
    }
    ByteMap map{};
    for (std::size_t byte = 0; byte < map.size(); ++byte) {
        std::uint8_t out[4];
        const char32_t c = StandardPageChar(From, static_cast<std::uint8_t>(byte));
        map[byte] = c != U'\uFFFD' && FoldToCp1256(c, out) == 1 ? out[0] : static_cast<std::uint8_t>('?');
    }
    return map;
}

} // namespace zelmora::dbase
