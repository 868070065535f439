/*
 * Lowers only the bytes A–Z, so UTF-8 sequences pass through unchanged.
 */
#include "base/asciicase.h"

std::string asciiLowerCase(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}
