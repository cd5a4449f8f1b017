#pragma once

// The application's title: the name information messages carry as their
// caption. It is kept as the application name, which applicationDisplayName()
// also reports; the display name itself is never set, because window systems
// would then append it to every window caption.

#include <QString>

namespace zelmora {

void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

} // namespace zelmora
