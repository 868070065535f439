#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// An option a command accepts: "--force", perhaps also "-f", with or without a value.
struct OptionSpec
{
    std::string_view longName;
    std::string_view shortName; // empty when there is none
    bool takesValue = false;
};

// The arguments of one command split into options and positional arguments. Options may
// stand anywhere; "--" ends them; one-letter flags combine ("-lR", "-qj4"). "--help" and "-h" are
// always accepted.
class CommandLine
{
public:
    // Throws UsageError for an unknown option or a missing value.
    CommandLine(std::span<const std::string> args, std::span<const OptionSpec> options);

    const std::vector<std::string> &positionals() const { return m_positionals; }
    bool has(std::string_view longName) const;
    std::optional<std::string> value(std::string_view longName) const;
    bool wantsHelp() const { return m_help; }

private:
    // args[i] is "-lR": several flags of one letter each. The last may take a value, given
    // after it ("-j4") or as the next argument, which i then moves past.
    void addFlagGroup(std::span<const std::string> args, std::size_t &i,
                      std::span<const OptionSpec> options);

    std::vector<std::string> m_positionals;
    std::map<std::string, std::string, std::less<>> m_options;
    bool m_help = false;
};
