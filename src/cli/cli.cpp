#include "cli/cli.h"

#include <ostream>

int runCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (!args.empty() && args[0] == "--help") {
        out << "usage: floppywright-cli COMMAND IMAGE ...\n";
        return 0;
    }
    err << "usage: floppywright-cli COMMAND IMAGE ...\n";
    return 2;
}
