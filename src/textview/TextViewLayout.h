#pragma once

// What the text view's source files share: margins and the text the engine is
// given.

#include <QChar>
#include <QString>

#include <cstddef>

namespace zelmora::textview {

inline constexpr int HorizontalMargin = 2;
inline constexpr int TopMargin = 1;
// Line width given to unwrapped blocks: wider than any block can be.
inline constexpr double UnwrappedLineWidth = 4.0e6;
// Cached layouts beyond this many are dropped after a paint (except the visible ones).
inline constexpr std::size_t MaxCachedLayouts = 512;

// The text engine breaks lines at these; the view breaks only at line ends.
inline QString DisplayTextOf(QString piece)
{
    for (QChar& c : piece) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return piece;
}

} // namespace zelmora::textview
