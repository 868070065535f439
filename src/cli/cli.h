#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command line; returns the exit status (0 success, 1 failure, 2 usage error).
int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);
