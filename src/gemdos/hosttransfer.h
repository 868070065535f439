#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Copies between the computer's files and one volume, shared by the command-line tool and the
// pane models.
namespace hosttransfer {

// Asked with the clashing name; true replaces the existing item. It may throw to stop the copy.
using OverwriteQuestion = std::function<bool(const std::string &name)>;

// What copying one item did. A failure stops the copy where it happens: what was written
// before it stays, and the failure is kept for the caller to show or rethrow.
struct Report
{
    // The whole item arrived: nothing was declined, skipped, refused or cut short.
    bool complete = true;
    // One line for each part left out while the rest went on, naming it, in the order met.
    std::vector<std::string> problems;
    // What stopped the copy, if anything: usually one of the core's typed errors.
    std::exception_ptr failure;
    // Hidden items (names starting with ".") inside copied folders: never copied, by design,
    // so they leave the copy complete, but a move must keep the folder that holds them.
    std::vector<std::filesystem::path> hiddenLeftOut;
    // The entry a write into the image failed at, below the directory copied into, as in
    // "MANY\FILE0223"; empty when the failure happened elsewhere.
    std::string stoppedAt;

    // The failure's text, naming stoppedAt when there is one; empty without a failure.
    std::string failureText() const;
    void rethrowFailure() const;
};

// A host item and the 8.3 name it was stored under.
struct ShortNaming
{
    std::filesystem::path hostItem;
    std::string shortName;
    bool operator==(const ShortNaming &) const = default;
};

// The entries one operation (all the items of one command or batch) has created, shared by its
// items so that none of them replaces an entry another one made.
struct ImportLog
{
    // Each created entry by the cluster of its directory and its name, with its host item.
    std::map<std::pair<std::uint16_t, std::string>, std::filesystem::path> created;
    // The items whose 8.3 names another item's name clashed with in this operation, and the
    // items that got a numeric tail for it, in the order met: the names that need telling.
    std::vector<ShortNaming> renamed;
};

// Copies a host file or folder (recursively, hidden children and links to folders left out)
// into a directory of the volume under its sanitised 8.3 name. A clash with an entry this
// operation created gives the item a unique name with a numeric tail instead; a clash with any
// other entry asks the question: a no leaves the item out, a yes replaces a file's contents (the
// old ones stay when the new do not fit) and otherwise builds the new item under a temporary
// name and deletes the old entry, with everything inside it, only once that is complete (a
// failure removes what was built and keeps the old entry). The item itself may be a link to a
// folder, which is followed; links to folders inside a folder and special files (pipes, devices)
// are skipped, each one a problem; hidden items are left out and listed. The first failure stops
// the copy.
Report importItem(GEMDOSFilesystem &fs, const std::filesystem::path &hostItem,
                  std::uint16_t directoryCluster, const OverwriteQuestion &askOverwrite,
                  ImportLog &log);

// What becomes of a file whose clusters cannot all be read.
enum class Salvage
{
    nothing,      // left out
    readablePart, // its intact first clusters written as NAME.partial
};

// Appended to the name of a damaged file's readable part.
inline constexpr std::string_view kPartialSuffix = ".partial";

// The items the operation stored under a name other than their own in capitals ("bad*name" as
// BADNAME, a long name cut to 8.3, a numeric tail), and those whose names a tail was needed
// against, in the order of their host paths.
std::vector<ShortNaming> changedNames(const ImportLog &log);

// The host items one copy out of the image (all the entries of one command or batch) has
// written, so that an entry landing on a name another one took, twins in a damaged folder or
// the same entry named twice, never replaces it.
struct ExportLog
{
    std::set<std::filesystem::path> written;
};

// Copies an entry (a folder with its tree) into a host folder under its display name.
// An existing host item is replaced, as a whole, only after a yes; one this copy wrote, never.
// A name that could leave the folder or was taken by this copy, a damaged file or a folder that
// cannot be read is a problem, naming it and the reason, while the rest of the tree goes on; a
// damaged file is never written half. Without a shared log, the call keeps its own.
Report extractEntry(const GEMDOSFilesystem &fs, const GEMDOSEntry &entry,
                    const std::filesystem::path &hostFolder, const OverwriteQuestion &askOverwrite,
                    Salvage salvage = Salvage::nothing, ExportLog *log = nullptr);

// Writes a folder's tree into an existing host folder without asking.
Report exportDirectory(const GEMDOSFilesystem &fs, const GEMDOSEntry &directory,
                       const std::filesystem::path &hostFolder);

// False for names that are empty, "." or "..", or hold "/", "\" or a control character.
bool isSafeHostName(std::string_view displayName);
// The name with control characters (NUL, line breaks) written as \xNN, for one-line messages.
std::string visibleName(std::string_view name);

// Copies a host file or folder into a host folder, as a drop on the local pane does: nothing
// happens when the item is already there, an existing item is replaced (removed first) only
// after a yes, and a folder copied into itself or one of its own subfolders, or over a folder
// that holds it, fails with a HostError. Links inside a copied folder are copied as links,
// never followed.
Report copyHostItem(const std::filesystem::path &source,
                    const std::filesystem::path &destinationFolder,
                    const OverwriteQuestion &askOverwrite);

} // namespace hosttransfer
