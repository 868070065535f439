#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command line; returns the exit status (0 success, 1 failure, 2 usage error).
// errIsTerminal allows progress lines on err.
int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           bool errIsTerminal = false);
