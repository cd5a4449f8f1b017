#pragma once

// Lets the events that are waiting be handled once (repaints, queued calls),
// then returns.

namespace zelmora {

void ProcessMessages();

} // namespace zelmora
