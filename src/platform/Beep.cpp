/*
 * Routes beeps to a replaceable handler held in a function-local static; each guard swaps its
 * handler in and restores the previous one when destroyed.
 */
#include "Beep.h"

#include <QApplication>

#include <utility>

namespace zelmora {

namespace {
std::function<void()>& BeepHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void Beep()
{
    // An empty handler means none is installed, so the system beep sounds.
    if (const auto& handler = BeepHandler())
        handler();
    else
        QApplication::beep();
}

ScopedBeepHandler::ScopedBeepHandler(std::function<void()> handler)
    : previous_(std::exchange(BeepHandler(), std::move(handler)))
{
}

ScopedBeepHandler::~ScopedBeepHandler()
{
    BeepHandler() = std::move(previous_);
}

} // namespace zelmora
