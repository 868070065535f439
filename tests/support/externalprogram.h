#pragma once

#include <optional>
#include <string>
#include <vector>

// A program installed on this computer, looked up in PATH and then in the system folders
// (where fsck.fat lives): its absolute path, or nothing when it is not installed.
std::optional<std::string> findProgram(const std::string &name);

// What one run of a program did.
struct ProgramRun
{
    // The exit status; -1 when it could not start or was killed by a signal.
    int status = -1;
    // Everything it printed on both streams, interleaved as written.
    std::string output;
    // Processor time, user and system; it varies less than wall-clock time on a busy machine.
    double cpuSeconds = 0;
};

// Runs argv[0] (a path, or a name looked up in PATH) with these arguments, no shell between,
// input from /dev/null. `environment` adds or replaces variables ("NAME=value") for this run.
ProgramRun runProgram(const std::vector<std::string> &argv,
                      const std::vector<std::string> &environment = {});
