#pragma once

#include "gemdos/gemdosfilesystem.h"

#include <filesystem>
#include <functional>
#include <string>

// Copies between the computer's files and one volume, shared by the command-line tool and the
// pane models.
namespace hosttransfer {

// Asked with the clashing name; true replaces the existing item.
using OverwriteQuestion = std::function<bool(const std::string &name)>;
// Told about an item refused inside a tree while the rest goes on.
using ProblemReport = std::function<void(const std::string &description)>;

// Copies a host file or folder (recursively, hidden children and links to folders left out)
// into a directory of the volume under its sanitised 8.3 name. A clash asks the question; a
// yes deletes the old entry with everything inside it first. Returns false when the item or
// something inside it was skipped. Throws on the first failure. Links to folders and special
// files (pipes, devices) are skipped wherever they are, and each one is reported.
bool importItem(GEMDOSFilesystem &fs, const std::filesystem::path &hostItem,
                std::uint16_t directoryCluster, const OverwriteQuestion &askOverwrite,
                const ProblemReport &reportSkipped = {});

// Copies an entry (a folder with its tree) into a host folder under its display name.
// An existing host item is replaced, as a whole, only after a yes. A name that could leave
// the folder is refused for that entry; the rest of the tree goes on and the refusal is
// reported. Returns false when the entry or something inside it was skipped or refused.
bool extractEntry(const GEMDOSFilesystem &fs, const GEMDOSEntry &entry,
                  const std::filesystem::path &hostFolder, const OverwriteQuestion &askOverwrite,
                  const ProblemReport &reportProblem);

// Writes a folder's tree into an existing host folder without asking.
void exportDirectory(const GEMDOSFilesystem &fs, const GEMDOSEntry &directory,
                     const std::filesystem::path &hostFolder, const ProblemReport &reportProblem);

// False for names that are empty, "." or "..", or hold "/", "\" or a NUL.
bool isSafeHostName(std::string_view displayName);
// The name with control characters (NUL, line breaks) written as \xNN, for one-line messages.
std::string visibleName(std::string_view name);

// Copies a host file or folder into a host folder, as a drop on the local pane does: nothing
// happens when the item is already there, an existing item is replaced (removed first) only
// after a yes, and a folder copied into itself or one of its own subfolders, or over a folder
// that holds it, is refused with a HostError. Links inside a copied folder are copied as links, never followed. Returns false
// when skipped.
bool copyHostItem(const std::filesystem::path &source,
                  const std::filesystem::path &destinationFolder,
                  const OverwriteQuestion &askOverwrite);

} // namespace hosttransfer
