#pragma once

#include "cli/command.h"

#include <functional>
#include <string>
#include <vector>

// Commands over many images: each image on its own, several at a time.
namespace batchrun {

// The command's own options, then "-j, --jobs N" and "-q, --quiet".
std::vector<OptionSpec> options(std::initializer_list<OptionSpec> own);
// The help lines of those options.
std::string optionsHelp();
// Refuses a --jobs that is no whole number of at least 1: with one image as with many.
void checkJobs(const CommandLine &line);

// The work on items[index]: writes to its own console and returns its exit status; what it
// throws is that item's failure.
using Work = std::function<int(std::size_t index, Console &console)>;

// Runs work for every item on up to --jobs threads (all processor cores by default). Each
// item's output appears whole and in the order of items, whatever order they finish in; a
// failure is one line on err naming the item, and the others go on. On a terminal err shows
// a progress line unless --quiet. Returns kExitFailure when any item failed. Once a stop
// signal came no item starts: the finished ones are printed, then host::Interrupted says how
// many were done.
int run(const std::vector<std::string> &items, const CommandLine &line, Console &console,
        const Work &work);

// The work on one image; batch tells whether it is one of several (its output then names it).
using ImageWork = std::function<int(const std::string &image, bool batch, Console &console)>;

// Runs work on every image on the command line: directly for one, through run for several.
int eachImage(const CommandLine &line, Console &console, const ImageWork &work);

} // namespace batchrun
