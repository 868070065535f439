/*
 * Helpers shared by the subcommands: the ordered command table, parsing of --partition, the two
 * ways a clash with an existing file is refused unless forced, and the comma list that help and
 * error texts use.
 */
#include "cli/command.h"

#include "cli/usageerror.h"
#include "gemdos/gemdoserror.h"
#include "host/hostfilesystem.h"

const std::vector<Command> &allCommands()
{
    // Built once on the first call and returned by reference, so every caller shares one table.
    static const std::vector<Command> commands = {
        infoCommand(), lsCommand(),  getCommand(), putCommand(),     mkdirCommand(), rmCommand(),
        mvCommand(),   renCommand(), newCommand(), convertCommand(), checkCommand(),
    };
    return commands;
}

std::optional<int> partitionNumber(const CommandLine &line)
{
    const std::optional<std::string> text = line.value(kPartitionOption.longName);
    if (!text)
        return std::nullopt;
    int number = 0;
    for (const char c : *text) {
        // Checking number > 9999 before each digit keeps it below 100000, so the int cannot
        // overflow; "123456" is refused at its sixth digit. An empty value leaves 0, and 0 is
        // refused below.
        if (c < '0' || c > '9' || number > 9999)
            throw UsageError("--partition needs a partition number, not " + *text);
        number = number * 10 + (c - '0');
    }
    if (number < 1)
        throw UsageError("--partition needs a partition number, not " + *text);
    return number;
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
