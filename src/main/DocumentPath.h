#pragma once

// The file names the main window is given: blank or not, and their bytes.

#include "LocalFileName.h"

#include <QString>

#include <algorithm>
#include <string>

namespace zelmora {

// True when nothing is left of name once blanks and control characters are
// taken off both ends.
inline bool IsBlank(const QString& name)
{
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= u' '; });
}

// The name's bytes, exact also when they are not UTF-8.
inline std::string LocalPath(const QString& name)
{
    return EncodeFileName(name).toStdString();
}

} // namespace zelmora
