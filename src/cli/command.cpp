#include "cli/command.h"

#include "gemdos/gemdoserror.h"
#include "host/hostfilesystem.h"

const std::vector<Command> &allCommands()
{
    static const std::vector<Command> commands = {
        infoCommand(), lsCommand(),  getCommand(), putCommand(),     mkdirCommand(), rmCommand(),
        mvCommand(),   renCommand(), newCommand(), convertCommand(), checkCommand(),
    };
    return commands;
}

hosttransfer::OverwriteQuestion overwriteOnlyWhen(bool force)
{
    return [force](const std::string &name) {
        if (!force)
            throw GEMDOSError::fileAlreadyExists(name);
        return true;
    };
}

void refuseToReplace(const std::filesystem::path &file, bool force)
{
    if (!force && host::exists(file))
        throw host::HostError(file, "File already exists: " + file.filename().string());
}

std::string listed(const std::vector<std::string> &items, std::string_view lastJoin)
{
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            list += i + 1 == items.size() ? lastJoin : ", ";
        list += items[i];
    }
    return list;
}
