#pragma once

#include "gemdos/gemdosentry.h"

#include <QList>
#include <QStringList>

class GEMDOSFilesystem;

// Entries the user picked from an older listing, found again in the image as it is now.
namespace listedentries {

// The same directory slot still holds the same name and first cluster: what the user saw is
// still there, whatever ids the two listings gave it.
bool isSameEntry(const GEMDOSEntry &seen, const GEMDOSEntry &listed);

struct Found
{
    // As the directory lists them now, in the order asked for.
    QList<GEMDOSEntry> entries;
    // The display names of those no longer there.
    QStringList gone;
};

// Looks each entry up in the directory's listing now.
Found findAgain(const GEMDOSFilesystem &fs, quint16 directoryCluster,
                const QList<GEMDOSEntry> &entries);

} // namespace listedentries
