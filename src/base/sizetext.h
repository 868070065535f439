#pragma once

#include <cstdint>
#include <string>

// A size as the lists show it: "1023 B", "1.5 KB", "1024.0 KB", "1.0 MB". One decimal and a
// full stop whatever the locale; 1024 bytes make a KB.
std::string sizeText(std::uint64_t bytes);
