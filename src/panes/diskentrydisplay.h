#pragma once

#include "gemdos/gemdosentry.h"

#include <QString>

// How an image entry is shown in a row.
namespace diskentrydisplay {

// NAME.EXT, or NAME without an extension.
QString displayName(const GEMDOSEntry &entry);
// "<DIR>", "1.5 KB", "1023 B" ...
QString sizeString(const GEMDOSEntry &entry);
// "dd.MM.yy HH:mm" in local time.
QString dateString(const GEMDOSEntry &entry);
// Four letters R, H, S, A, each "-" when its bit is clear: 0x21 gives "R--A".
QString attrString(const GEMDOSEntry &entry);
// The freedesktop icon name of the row.
QString iconName(const GEMDOSEntry &entry);

} // namespace diskentrydisplay
