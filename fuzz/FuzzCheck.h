#pragma once

#include <cstdlib>

// Stops the run so that libFuzzer records the input as a finding.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}
