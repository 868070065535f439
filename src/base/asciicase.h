#pragma once

#include <string>

// A–Z made a–z, every other byte kept: for file names and extensions, whatever the locale.
std::string asciiLowerCase(std::string text);
