#pragma once

// The system's default beep, with a way for tests to hear it.

#include <functional>

namespace zelmora {

// Sounds the default beep (or calls the handler a test put in place).
void Beep();

// Replaces the beep with a handler while the guard lives; guards nest.
class ScopedBeepHandler {
public:
    explicit ScopedBeepHandler(std::function<void()> handler);
    ~ScopedBeepHandler();
    ScopedBeepHandler(const ScopedBeepHandler&) = delete;
    ScopedBeepHandler& operator=(const ScopedBeepHandler&) = delete;

private:
    std::function<void()> previous_;
};

} // namespace zelmora
