#pragma once

#include "gemdos/gemdosentry.h"

#include <string>

// Texts of one image entry as the listing shows them.
namespace entryformat {

// "R", "H", "S", "A" for the bits that are set, "-" for the others, as in the disk pane.
std::string attributeLetters(FileAttributes attributes);
// The stored wall-clock time with the offset of this time zone then:
// "2024-06-01T12:34:56+02:00".
std::string isoDate(std::uint16_t fatDate, std::uint16_t fatTime);
// Letters, size and local date columns, then the shown name.
std::string longLine(const GEMDOSEntry &entry, std::string_view shownName);

} // namespace entryformat
