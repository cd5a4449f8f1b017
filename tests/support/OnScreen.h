#pragma once

// Whether a shown window can be seen whole on its screen: its outer frame
// within the screen's work area, and each of its shown push buttons wholly
// visible (not cut by the window or a scrolled part of it).

#include <QAbstractButton>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace zelmora::testing {

inline std::string Describe(const QRect& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// The part of widget left visible by its ancestors, in window coordinates.
inline QRect UnclippedRect(const QWidget* widget)
{
    QRect shown(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget* above = widget->parentWidget(); above && !above->isWindow(); above = above->parentWidget())
        shown &= QRect(above->mapTo(widget->window(), QPoint(0, 0)), above->size());
    return shown & widget->window()->rect();
}

inline void ExpectWholeOnScreen(const QWidget& window)
{
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.objectName().toStdString() << ": frame " << Describe(window.frameGeometry()) << " on "
        << Describe(area);
    int buttons = 0;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        ++buttons;
        const QRect whole(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_EQ(UnclippedRect(button), whole) << button->text().toStdString() << " is cut";
    }
    EXPECT_GT(buttons, 0) << "no button shows";
}

} // namespace zelmora::testing
