#pragma once

// Where the rows of a line too long to lay out whole begin, with word wrap.
//
// Laying out millions of characters with the text engine takes seconds, so
// the rows of such a line are found from the advance of each character
// alone: greedily, after a space or tab where one fits, otherwise at the last
// character that fits (never inside a surrogate pair or before a mark or a
// joiner). Shaping makes joined letters narrower than the sum of their
// advances alone: the caller scales the width by what it measured, and
// leaves some room at the end of the row for the rest.

#include <QString>

#include <functional>
#include <vector>

namespace zelmora {

struct RowBreakMetrics {
    double width = 1;       // the room of a row
    double tabWidth = 64;   // the distance between tab stops
    // The advance of one UTF-16 unit (0 for marks, joiners and low surrogates).
    std::function<double(char16_t)> advance;
    // When given: 65536 advances by unit, negative where not known yet;
    // advance is then asked once for each unit and its answer kept here.
    float* known = nullptr;
};

// The start of each row of text[start, end): start first, then ascending.
std::vector<int> BreakIntoRows(const QString& text, int start, int end, const RowBreakMetrics& metrics);

} // namespace zelmora
