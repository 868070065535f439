#pragma once

#include <string>
#include <vector>

// What one in-process run of the tool printed.
struct CliResult
{
    int status;
    std::string out;
    std::string err;
};

CliResult runTool(const std::vector<std::string> &args);
