#pragma once

#include "cli/commandline.h"
#include "gemdos/hosttransfer.h"

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Results go to out; errors and notes go to err, one line each.
struct Console
{
    std::ostream &out;
    std::ostream &err;
    bool errIsTerminal = false; // progress lines are drawn only there
};

// One subcommand of the tool.
struct Command
{
    static constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

    std::string_view name;
    std::string_view synopsis; // the arguments after the command's name
    std::string help;          // what it does and what its options mean
    std::vector<OptionSpec> options;
    std::size_t minPositionals;
    std::size_t maxPositionals;
    int (*run)(const CommandLine &line, Console &console);
};

// "--partition N": the partition of a hard-disk image that a command reads.
inline const OptionSpec kPartitionOption{"--partition", "", true};
// The number given with --partition; a UsageError for anything but a positive number.
std::optional<int> partitionNumber(const CommandLine &line);

// Answers yes when forced; otherwise a clash is the error "File already exists: NAME".
hosttransfer::OverwriteQuestion overwriteOnlyWhen(bool force);
// Unless forced, a host file that would be replaced is the error "File already exists: NAME";
// so is anything else at its place, even a dangling link.
void refuseToReplace(const std::filesystem::path &file, bool force);

// "a, b, c": the items with the last two joined by lastJoin (" or ", " and ") instead.
std::string listed(const std::vector<std::string> &items, std::string_view lastJoin);

// In the order the tool's help lists them.
const std::vector<Command> &allCommands();

Command infoCommand();
Command lsCommand();
Command getCommand();
Command putCommand();
Command mkdirCommand();
Command rmCommand();
Command mvCommand();
Command renCommand();
Command newCommand();
Command convertCommand();
Command checkCommand();
