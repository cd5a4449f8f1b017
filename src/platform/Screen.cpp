/*
 * Both functions read the primary screen from Qt; without one, each gives an empty rectangle.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace zelmora {

QRect ScreenRect()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QRect ScreenWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace zelmora
