/*
 * Keeps the stopping signal in one process-wide atomic. requestStop stores it from a signal
 * handler, stopIfRequested turns it into an Interrupted exception, and clearStopRequest resets it
 * to 0.
 */
#include "host/interrupted.h"

#include <atomic>
#include <csignal>

namespace host {

namespace {

std::atomic<int> g_stopSignal{0};
// Only a lock-free atomic may be touched from a signal handler.
static_assert(std::atomic<int>::is_always_lock_free);

std::string signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signalNumber);
    }
}

} // namespace

Interrupted::Interrupted(int signalNumber, const std::string &whatWasDone)
    : CoreError("Stopped by " + signalName(signalNumber) +
                (whatWasDone.empty() ? "" : ": " + whatWasDone)),
      m_signalNumber(signalNumber)
{
}

void requestStop(int signalNumber) noexcept
{
    g_stopSignal.store(signalNumber);
}

int stopSignal() noexcept
{
    return g_stopSignal.load();
}

void clearStopRequest() noexcept
{
    g_stopSignal.store(0);
}

void stopIfRequested()
{
    if (const int signalNumber = stopSignal())
        throw Interrupted(signalNumber);
}

} // namespace host
