/*
 * Stores the title as the application name and reads it back through the display name.
 */
#include "ApplicationTitle.h"

#include <QGuiApplication>

namespace zelmora {

void SetApplicationTitle(const QString& title)
{
    QCoreApplication::setApplicationName(title);
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

} // namespace zelmora
