#pragma once

#include "gemdos/gemdosentry.h"

#include <string>

// Texts of one image entry as the listing shows them.
namespace entryformat {

// "R", "H", "S", "A" for the bits that are set, "-" for the others, as in the disk pane.
std::string attributeLetters(FileAttributes attributes);
// The stored time stamp (UTC wall-clock time) as "2024-06-01T12:34:56Z".
std::string isoDate(std::uint16_t fatDate, std::uint16_t fatTime);
// Letters, size and local date columns, then the shown name.
std::string longLine(const GEMDOSEntry &entry, std::string_view shownName);

} // namespace entryformat
