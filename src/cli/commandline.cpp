/*
 * Splits one command's arguments into positional arguments and options in a single pass from left
 * to right. Each option is stored under its long name, so has() and value() find "-f" and
 * "--force" alike. A group of one-letter flags goes to addFlagGroup, which may take the next
 * argument as a value and moves the shared index past it.
 */
#include "cli/commandline.h"

#include "cli/usageerror.h"

namespace {

const OptionSpec *findOption(std::span<const OptionSpec> options, std::string_view name)
{
    for (const OptionSpec &option : options)
        if (name == option.longName || (!option.shortName.empty() && name == option.shortName))
            return &option;
    return nullptr;
}

} // namespace

CommandLine::CommandLine(std::span<const std::string> args, std::span<const OptionSpec> options)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone "-" or an empty argument is a positional, and so is everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            m_positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            m_help = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionSpec *option = findOption(options, name);
        // A word is read as a flag group only if it has a single dash, is no known option and has
        // no "=": "-lR" splits into "-l" and "-R".
        if (!option && arg[1] != '-' && equals == std::string::npos) {
            addFlagGroup(args, i, options);
            continue;
        }
        if (!option)
            throw UsageError("unknown option " + name);
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw UsageError(name + " needs a value");
        } else if (equals != std::string::npos) {
            throw UsageError(name + " takes no value");
        }
        // If an option is given twice, the last value is kept; a flag stores an empty string.
        m_options[std::string(option->longName)] = value;
    }
}

void CommandLine::addFlagGroup(std::span<const std::string> args, std::size_t &i,
                               std::span<const OptionSpec> options)
{
    const std::string_view group = args[i];
    for (std::size_t k = 1; k < group.size(); ++k) {
        const std::string name = {'-', group[k]};
        const OptionSpec *option = findOption(options, name);
        if (!option)
            throw UsageError("unknown option " + name + " in " + std::string(group));
        if (!option->takesValue) {
            m_options[std::string(option->longName)] = {};
            continue;
        }
        std::string value;
        // With "-qj4", -q is stored, then -j takes "4" from the rest of the word; the return ends
        // the group because the remaining letters were its value.
        if (k + 1 < group.size())
            value = group.substr(k + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw UsageError(name + " needs a value");
        m_options[std::string(option->longName)] = value;
        return;
    }
}

bool CommandLine::has(std::string_view longName) const
{
    // std::less<> lets a string_view be looked up without building a std::string.
    return m_options.find(longName) != m_options.end();
}

std::optional<std::string> CommandLine::value(std::string_view longName) const
{
    const auto it = m_options.find(longName);
    if (it == m_options.end())
        return std::nullopt;
    return it->second;
}
