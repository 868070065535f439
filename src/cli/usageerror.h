#pragma once

#include <stdexcept>

// A command line that cannot be run as given; the tool exits with status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
