#pragma once

// What the text view's source files share: margins and the text the engine is
// given.

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstddef>

namespace zelmora::textview {

inline constexpr int HorizontalMargin = 2;
inline constexpr int TopMargin = 1;
// Line width given to unwrapped blocks: wider than any block can be.
inline constexpr double UnwrappedLineWidth = 4.0e6;
// Cached layouts beyond this many are dropped after a paint (except the visible ones).
inline constexpr std::size_t MaxCachedLayouts = 512;

// An x for the text engine, which counts in fixed point and overflows past
// about 33 million pixels: the caret's column on a line of millions of
// characters lies far beyond any short line's end.
inline double ToLayoutX(double x)
{
    return std::clamp(x, -UnwrappedLineWidth, UnwrappedLineWidth);
}

inline int ClampToInt(long long value, int low, int high)
{
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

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
