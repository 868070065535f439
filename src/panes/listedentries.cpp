/*
 * Finds entries picked from an older listing again in the image's current listing. findAgain lists
 * the directory once, then tests each asked-for entry against that listing with isSameEntry,
 * collecting the matches in the asked order and the display names of the misses.
 */
#include "panes/listedentries.h"

#include "gemdos/gemdosfilesystem.h"
#include "panes/diskentrydisplay.h"
#include "panes/selectionrules.h"

namespace listedentries {

bool isSameEntry(const GEMDOSEntry &seen, const GEMDOSEntry &listed)
{
    return seen.directorySector == listed.directorySector &&
           seen.directoryOffset == listed.directoryOffset && seen.name83 == listed.name83 &&
           seen.startCluster == listed.startCluster &&
           seen.attributes.rawValue == listed.attributes.rawValue;
}

Found findAgain(const GEMDOSFilesystem &fs, quint16 directoryCluster,
                const QList<GEMDOSEntry> &entries)
{
    const std::vector<GEMDOSEntry> now = fs.list(directoryCluster);
    const QList<GEMDOSEntry> listed(now.begin(), now.end());
    Found found;
    for (const GEMDOSEntry &entry : entries) {
        // Each entry is matched on its own, so a miss leaves the others alone; of several matches
        // only the first is kept.
        const QList<GEMDOSEntry> match =
            selectionrules::stillListed(QList<GEMDOSEntry>{entry}, listed, isSameEntry);
        if (match.isEmpty())
            found.gone.append(diskentrydisplay::displayName(entry));
        else
            found.entries.append(match.constFirst());
    }
    return found;
}

} // namespace listedentries
