/*
 * Handles the events already waiting once, then returns.
 */
#include "ProcessMessages.h"

#include <QCoreApplication>

namespace zelmora {

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

} // namespace zelmora
