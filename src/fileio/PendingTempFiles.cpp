/*
 * Keeps the hidden names of uncommitted outputs in eight fixed slots of static storage, so a
 * signal handler can remove them without allocating or locking. RememberPendingTemp claims a slot
 * under a spin flag, copies the name in, and only then publishes the slot with a release store.
 * The handler reads each slot with acquire and unlinks the ones in use. ForgetPendingTemp frees a
 * slot, and RemoveTemporaryFilesOnSignals installs the handler.
 */
#include "PendingTempFiles.h"
#include "uFileRourtin.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace zelmora {
namespace detail {
namespace {

struct PendingTemp {
    // Path is meaningful only while Used is true.
    std::atomic<bool> Used{false};
    char Path[PATH_MAX] = {};
};

// A run has one output open at a time; a few more slots cover the window.
std::array<PendingTemp, 8> g_pending;
// Serialises threads that claim slots; the handler never takes it, so it cannot deadlock.
std::atomic_flag g_claiming = ATOMIC_FLAG_INIT;

static_assert(std::atomic<bool>::is_always_lock_free, "read from a signal handler");

extern "C" void RemovePendingAndDie(int signal)
{
    for (PendingTemp& temp : g_pending) {
        // Acquire pairs with the release store in RememberPendingTemp, so the copied Path is
        // complete when read here.
        if (temp.Used.load(std::memory_order_acquire))
            ::unlink(temp.Path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

int RememberPendingTemp(const std::string& Name)
{
    // The name and its null terminator must fit: with PATH_MAX 4096, a 4095-character name still
    // fits.
    if (Name.size() >= PATH_MAX)
        return -1;
    while (g_claiming.test_and_set(std::memory_order_acquire)) {
    }
    int slot = -1;
    for (std::size_t i = 0; i < g_pending.size(); ++i) {
        if (!g_pending[i].Used.load(std::memory_order_relaxed)) {
            // The copy includes the terminator and happens before Used is set, so the handler
            // never sees a half-written path.
            std::memcpy(g_pending[i].Path, Name.c_str(), Name.size() + 1);
            g_pending[i].Used.store(true, std::memory_order_release);
            slot = static_cast<int>(i);
            break;
        }
    }
    g_claiming.clear(std::memory_order_release);
    return slot;
}

void ForgetPendingTemp(int Slot)
{
    // -1, which RememberPendingTemp returns when the slots are full, and any out-of-range value
    // are ignored.
    if (Slot >= 0 && static_cast<std::size_t>(Slot) < g_pending.size())
        g_pending[static_cast<std::size_t>(Slot)].Used.store(false, std::memory_order_release);
}

} // namespace detail

void RemoveTemporaryFilesOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // Skipped when the current disposition cannot be read.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;   // ignored (nohup, a background job's SIGINT): stays so
        struct sigaction action {};
        action.sa_handler = detail::RemovePendingAndDie;
        // sa_flags stays zero, so interrupted system calls are not restarted.
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace zelmora
