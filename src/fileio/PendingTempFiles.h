#pragma once

// The hidden names of outputs not yet committed, kept where a signal handler
// can reach them without allocating or locking.

#include <string>

namespace zelmora::detail {

// Remembers Name for removal on a stopping signal; the slot to forget it by,
// or -1 when every slot is taken (the name is then only removed by Discard).
int RememberPendingTemp(const std::string& Name);
void ForgetPendingTemp(int Slot);

} // namespace zelmora::detail
