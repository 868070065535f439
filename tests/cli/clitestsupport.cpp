/*
 * Runs runCli inside the test process with string streams standing in for standard output and
 * error. It also registers a gtest environment that sets TZ to UTC before any test runs.
 */
#include "clitestsupport.h"

#include "cli/cli.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A fixed time zone for the date columns.
class UtcEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new UtcEnvironment);

} // namespace

CliResult runTool(const std::vector<std::string> &args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}
