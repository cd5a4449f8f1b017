#pragma once

// The hourglass (wait) cursor over the whole application for as long as the
// guard lives; guards nest, and the cursor in use before the first one comes
// back when the last one ends, also when an exception leaves the scope.

#include <QApplication>

namespace zelmora {

class HourGlassCursor {
public:
    HourGlassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlassCursor() { QApplication::restoreOverrideCursor(); }

    HourGlassCursor(const HourGlassCursor&) = delete;
    HourGlassCursor& operator=(const HourGlassCursor&) = delete;
};

} // namespace zelmora
