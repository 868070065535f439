/*
 * Dispatches a command line. runArguments handles the tool-level forms (no arguments, help,
 * --version) and looks the command up by name. runCommand parses the remaining arguments against
 * that command's options, checks how many positionals there are and runs the command. Errors are
 * caught in runCommand and mapped to exit statuses: kExitUsage for usage errors, kExitFailure for
 * failures, exitStatusForSignal for stops. runCli then flushes standard output, so a failed write
 * turns success into failure.
 */
#include "cli/cli.h"

#include "cli/command.h"
#include "cli/imagecontainer.h"
#include "cli/stopsignals.h"
#include "cli/usageerror.h"
#include "host/interrupted.h"
#include "version.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace {

constexpr std::string_view kTool = "floppywright-cli";

void printToolHelp(std::ostream &out)
{
    out << "usage: " << kTool << " COMMAND ARGUMENTS...\n"
        << "       " << kTool << " COMMAND --help\n"
        << "       " << kTool << " --version\n\n"
        << "Works on Atari ST disk images (" << imagecontainer::extensionList(false, ", ") << "; "
        << imagecontainer::extensionList(true, " and ") << " read-only).\n"
        << "Gzip'd images (.st.gz, .msa.gz) open and are saved back gzip'd.\n"
        << "Paths inside an image use \"/\" and ignore case; \"/\" is the root.\n"
        << "A hard-disk image opens at its first GEMDOS partition; every command that reads\n"
        << "an image takes --partition N for another (info lists them). Raw hard disks\n"
        << "(.img, .hd) are edited in place, the partition written back into the disk.\n\n"
        << "Commands:\n";
    // Lists the commands in the order allCommands returns them.
    for (const Command &command : allCommands())
        out << "  " << command.name << ' ' << command.synopsis << '\n';
    out << "\nExit status: 0 success, 1 failure, 2 usage error, 128 + N when stopped by signal N\n"
        << "(130 for SIGINT, 143 for SIGTERM).\n";
}

void printCommandHelp(const Command &command, std::ostream &out)
{
    out << "usage: " << kTool << ' ' << command.name << ' ' << command.synopsis << "\n\n"
        << command.help;
}

const Command *findCommand(std::string_view name)
{
    const auto &commands = allCommands();
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const Command &c) { return c.name == name; });
    // A linear search that returns null for an unknown name.
    return it == commands.end() ? nullptr : &*it;
}

int runCommand(const Command &command, std::span<const std::string> args, Console &console)
{
    try {
        // Parsing can throw UsageError, caught below; --help is answered before the positionals
        // are counted, so "check --help" works without an image.
        const CommandLine line(args, command.options);
        if (line.wantsHelp()) {
            printCommandHelp(command, console.out);
            return kExitSuccess;
        }
        const std::size_t count = line.positionals().size();
        if (count < command.minPositionals)
            throw UsageError("missing arguments");
        if (count > command.maxPositionals)
            throw UsageError("too many arguments");
        const int status = command.run(line, console);
        // A stop asked for too late to cut the work short still ends the way it was asked to.
        if (const int signalNumber = host::stopSignal()) {
            console.err << host::Interrupted(signalNumber,
                                             "the command had finished its work first")
                               .what()
                        << '\n';
            return exitStatusForSignal(signalNumber);
        }
        return status;
    } catch (const host::Interrupted &e) {
        console.err << e.what() << '\n';
        return exitStatusForSignal(e.signalNumber());
    } catch (const UsageError &e) {
        console.err << kTool << ' ' << command.name << ": " << e.what() << " (usage: " << kTool
                    << ' ' << command.name << ' ' << command.synopsis << ")\n";
        return kExitUsage;
    } catch (const std::bad_alloc &) {
        console.err << "Out of memory\n";
        return kExitFailure;
    } catch (const std::exception &e) {
        // The core's own texts: DiskImageError, GEMDOSError, HostError.
        console.err << e.what() << '\n';
        return kExitFailure;
    }
}

int runArguments(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
                 bool errIsTerminal)
{
    Console console{out, err, errIsTerminal};
    if (args.empty()) {
        // No arguments at all: the tool help goes to err with the usage status, since nothing was
        // asked for.
        printToolHelp(err);
        return kExitUsage;
    }
    const std::string &first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help NAME" shows that command's help; a missing or unknown name falls back to the tool
        // help, still with status 0.
        const Command *command = args.size() > 1 ? findCommand(args[1]) : nullptr;
        if (command)
            printCommandHelp(*command, out);
        else
            printToolHelp(out);
        return kExitSuccess;
    }
    if (first == "--version") {
        out << kTool << ' ' << floppywrightVersion << '\n';
        return kExitSuccess;
    }
    const Command *command = findCommand(first);
    if (!command) {
        err << kTool << ": unknown command " << first << " (see " << kTool << " --help)\n";
        return kExitUsage;
    }
    // subspan(1) drops the command name; an empty args was already handled above.
    return runCommand(*command, std::span(args).subspan(1), console);
}

} // namespace

int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           bool errIsTerminal)
{
    const int status = runArguments(args, out, err, errIsTerminal);
    // Results cut short (a full disk, a closed pipe) are no success.
    if (out.flush())
        return status;
    err << "Cannot write the results to standard output\n";
    // A failure or usage status stays as it was; only a success becomes kExitFailure.
    return status == kExitSuccess ? kExitFailure : status;
}
