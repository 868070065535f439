#include "cli/command.h"

#include "gemdos/gemdoserror.h"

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
