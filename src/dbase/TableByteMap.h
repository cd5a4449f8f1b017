#pragma once

// The byte map a table's text goes through: a table keeps its fields'
// widths, so each byte of the source page becomes one Windows-1256 byte.

#include "ByteConverter.h"
#include "StandardPages.h"

#include <array>
#include <optional>

namespace zelmora::dbase {

// A table's map with what it loses. The NUL byte pads character fields and
// is never text: it stays NUL whatever the page maps it to.
struct TableMap {
    ByteMap Bytes{};
    // Source bytes whose character has no place in Windows-1256 (or takes
    // more than one byte, as a lam-alef ligature does): written as "?" and
    // counted as lost.
    std::array<bool, 256> Lost{};

    TableMap() { Bytes[0] = 0; }
    // A plain byte map, losing nothing (NUL kept all the same).
    TableMap(const ByteMap& Map) : Bytes(Map) { Bytes[0] = 0; }   // NOLINT: a ByteMap is a TableMap
    bool LosesAny() const;
};

// The map of From into Windows-1256, one byte for one byte; a character
// that needs more bytes or has no place becomes "?" and is lost. Nothing for
// UTF-8 and UTF-16, whose characters take more than one byte.
std::optional<TableMap> TableByteMap(SourcePage From);

} // namespace zelmora::dbase
