#pragma once

#include "cli/command.h"

#include <functional>
#include <string>
#include <vector>

// Commands over many images: each image on its own, several at a time.
namespace batchrun {

// "-j, --jobs N" and "-q, --quiet", for the command's option list.
std::vector<OptionSpec> options();
// The help lines of those options.
std::string optionsHelp();

// The work on items[index]: writes to its own console and returns its exit status; what it
// throws is that item's failure.
using Work = std::function<int(std::size_t index, Console &console)>;

// Runs work for every item on up to --jobs threads (all processor cores by default). Each
// item's output appears whole and in the order of items, whatever order they finish in; a
// failure is one line on err naming the item, and the others go on. On a terminal err shows
// a progress line unless --quiet. Returns kExitFailure when any item failed.
int run(const std::vector<std::string> &items, const CommandLine &line, Console &console,
        const Work &work);

} // namespace batchrun
