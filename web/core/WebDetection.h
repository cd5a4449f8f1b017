#pragma once

// The last detection, whether of a text's first MiB or of a table's text:
// its confidence and ranking are read after it.

#include "DetectCodePage.h"

namespace zelmora::web {

Detection& LastDetection();

} // namespace zelmora::web
