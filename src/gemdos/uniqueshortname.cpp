/*
 * Picks a free 8.3 name. It tries the name itself first, then its base shortened to make room for
 * a ~N tail with the extension kept, counting N upward until isTaken accepts one.
 */
#include "gemdos/uniqueshortname.h"

#include "gemdos/ataricharset.h"
#include "gemdos/gemdoserror.h"

namespace {

constexpr std::size_t kBaseLength = 8;
// More tails than a directory of the largest floppy has entries.
constexpr unsigned kLastTail = 99'999;

} // namespace

std::string uniqueShortName(std::string_view name,
                            const std::function<bool(std::string_view candidate)> &isTaken)
{
    if (!isTaken(name))
        return std::string(name);
    // Working in code points means that cutting the base never splits a multi-byte character of
    // the UTF-8 text.
    const std::u32string whole = ataricharset::toCodePoints(name);
    const std::size_t dot = whole.find(U'.');
    const std::u32string base = whole.substr(0, dot);
    const std::u32string ext = dot == std::u32string::npos ? U"" : whole.substr(dot);
    for (unsigned number = 1; number <= kLastTail; ++number) {
        const std::string digits = std::to_string(number);
        const std::u32string tail = U"~" + std::u32string(digits.begin(), digits.end());
        // The base keeps 8 characters minus the tail's length: "QUARTERS.TXT" becomes
        // "QUARTE~1.TXT" with "~1", and "QUART~10.TXT" with "~10".
        const std::u32string candidate = base.substr(0, kBaseLength - tail.size()) + tail + ext;
        const std::string text = ataricharset::toUTF8(candidate);
        if (!isTaken(text))
            return text;
    }
    throw GEMDOSError::fileAlreadyExists(std::string(name));
}
