#pragma once

#include <QString>
#include <memory>

class AppViewModel;
class TreeSource;
struct DiskPlanRequest;
namespace folderdisk {
struct Made;
}

// "New Disk from Folder...": the unsaved-changes question, the folder, the disk planned in
// memory and shown (its preset, label, the names that change and the items left out), the
// file to save it as, the save, and the new disk opened. Every answer of Cancel stops it with
// nothing written; every failure is reported naming the folder or the file.
class FolderDiskFlow
{
public:
    explicit FolderDiskFlow(AppViewModel &app);

    void run();

private:
    // The disk planned from the folder without the file at leftOut; false when that failed,
    // reported.
    bool makeDisk(const QString &folder, const QString &leftOut, std::unique_ptr<TreeSource> &tree,
                  folderdisk::Made &made);
    // What the plan question shows.
    static DiskPlanRequest planOf(const TreeSource &tree, const folderdisk::Made &made);

    AppViewModel &m_app;
};
