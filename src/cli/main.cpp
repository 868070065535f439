/*
 * Installs the stop-signal handling, then runs the arguments after the program name and passes
 * along whether stderr is a terminal.
 */
#include "cli/cli.h"
#include "cli/stopsignals.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char **argv)
{
    stopCleanlyOnSignals();
    return runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                  ::isatty(STDERR_FILENO) == 1);
}
