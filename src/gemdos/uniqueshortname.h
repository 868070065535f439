#pragma once

#include <functional>
#include <string>
#include <string_view>

// A valid 8.3 name that isTaken refuses for no other entry: the name itself when it is free,
// otherwise the name with its base cut short to end in a numeric tail ("QUARTE~1.TXT",
// "QUARTE~2.TXT", ...), the extension kept. The name must be a valid 8.3 name, as sanitising
// gives. Throws a GEMDOSError when every tail is taken.
std::string uniqueShortName(std::string_view name,
                            const std::function<bool(std::string_view candidate)> &isTaken);
