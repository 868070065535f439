#pragma once

// From now on SIGINT, SIGTERM and SIGHUP only ask the tool to stop: the copies end between
// two items and clean up after themselves. A second signal stops the process at once, its
// temporary files removed.
void stopCleanlyOnSignals();

// The exit status for a process stopped by the signal: 128 plus its number.
int exitStatusForSignal(int signalNumber);
