#pragma once

// The desktop's fonts as the windows see them: the application's default font
// and the menu bar's, set for the life of a guard and put back after it.

#include <QApplication>
#include <QFont>

namespace zelmora::testing {

class ScopedDesktopFont {
public:
    // A default font of that many points (the face stays the desktop's).
    explicit ScopedDesktopFont(qreal points) : saved_(QApplication::font())
    {
        QFont font = saved_;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~ScopedDesktopFont() { QApplication::setFont(saved_); }
    ScopedDesktopFont(const ScopedDesktopFont&) = delete;
    ScopedDesktopFont& operator=(const ScopedDesktopFont&) = delete;

    // The desktop's menu bar font, as a desktop theme gives it.
    static void SetMenuBarFont(const QFont& font) { QApplication::setFont(font, "QMenuBar"); }

private:
    QFont saved_; // setting it back also drops the menu bar's font
};

} // namespace zelmora::testing
