#pragma once

// The byte map a table's text goes through: a table keeps its fields'
// widths, so each byte of the source page becomes one Windows-1256 byte.

#include "ByteConverter.h"
#include "StandardPages.h"

#include <optional>

namespace zelmora::dbase {

// The map of From into Windows-1256, one byte for one byte; a character
// that needs more bytes or has no place becomes "?". Nothing for UTF-8 and
// UTF-16, whose characters take more than one byte.
std::optional<ByteMap> TableByteMap(SourcePage From);

} // namespace zelmora::dbase
