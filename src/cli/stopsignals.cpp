#include "cli/stopsignals.h"

#include "host/interrupted.h"
#include "host/temporaryfile.h"

#include <csignal>
#include <unistd.h>

namespace {

void noteStop(int signalNumber)
{
    if (host::stopSignal() != 0) {
        host::removeRegisteredTemporaries();
        std::signal(signalNumber, SIG_DFL);
        // To the process, not this thread, which blocks it until the handler returns: another
        // thread ends it now, before the workers write more.
        ::kill(::getpid(), signalNumber);
        return;
    }
    host::requestStop(signalNumber);
}

} // namespace

void stopCleanlyOnSignals()
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // Ignored as the tool was started (nohup), it stays ignored.
        struct sigaction previous;
        if (::sigaction(signalNumber, nullptr, &previous) != 0 ||
            (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN))
            continue;
        struct sigaction action = {};
        action.sa_handler = noteStop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

int exitStatusForSignal(int signalNumber)
{
    return 128 + signalNumber;
}
