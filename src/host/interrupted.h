#pragma once

#include "base/coreerror.h"

#include <string>

namespace host {

// Thrown between items of a copy once the process was asked to stop, so that everything on
// the way out (temporary files and folders, locks) is cleaned up as for any failure.
class Interrupted : public CoreError
{
public:
    // "Stopped by SIGINT", then ": " and what was done when that is given.
    explicit Interrupted(int signalNumber, const std::string &whatWasDone = {});

    int signalNumber() const { return m_signalNumber; }

private:
    int m_signalNumber;
};

// Safe in a signal handler: notes that the process was asked to stop by that signal.
void requestStop(int signalNumber) noexcept;
// The signal that asked to stop, or 0.
int stopSignal() noexcept;
void clearStopRequest() noexcept;
// Throws Interrupted when a stop was requested; long copies call it between items.
void stopIfRequested();

} // namespace host
