#pragma once

#include "host/filedescriptor.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace host {

// A hidden file in the folder of the item it will replace, so that the rename cannot cross
// file systems, named ".NAME.floppywright-XXXXXX" so that anyone can tell whose it is. It is
// removed when the object goes without commit(), and also when the process is stopped by
// SIGINT, SIGTERM or SIGHUP.
class TemporaryFile
{
public:
    // folderFd stays open for the object's life; folder names it in messages. Failures are
    // about target, the item being replaced.
    TemporaryFile(int folderFd, const std::filesystem::path &folder, const std::string &forName,
                  const std::filesystem::path &target, int mode = 0600);
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile();

    FileDescriptor &file() { return m_file; }
    const std::string &name() const { return m_name; }
    std::filesystem::path path() const { return m_folder / m_name; }
    // Renames the finished file over forName in the same folder; afterwards nothing is removed.
    void commitAs(const std::string &name);
    // Keeps the file where it is, under its temporary name.
    void keep();

private:
    int m_folderFd;
    std::filesystem::path m_folder;
    std::string m_name;
    FileDescriptor m_file;
    int m_cleanupSlot = -1;
};

// True for the temporary names TemporaryFile gives for an item called name.
bool isTemporaryNameFor(const std::string &candidate, const std::string &name);

// Removes temporary files for the item at target last written before the time given: left
// behind by a process that was killed.
void removeStaleTemporaries(const std::filesystem::path &target,
                            std::filesystem::file_time_type olderThan);

// A name, unique in folderFd at the time, for a folder being built in place of forName.
std::string temporaryNameFor(const std::string &forName);

// Registers folderFd/name for removal should the process be stopped by a signal; returns the
// slot to pass to forgetOnSignal, or -1 when every slot is taken.
int removeOnSignal(int folderFd, const std::string &name);
void forgetOnSignal(int slot);
// Removes every file registered so, and from then on each one as it is registered: for a
// signal handler that ends the process, safe there.
void removeRegisteredTemporaries() noexcept;

} // namespace host
