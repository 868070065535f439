#include "clitestsupport.h"

#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Fixed time zone for the date columns, and the settings the peer tools need to behave.
class ToolEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        setenv("MTOOLS_SKIP_CHECK", "1", 1);
        setenv("MTOOLS_NO_VFAT", "1", 1);
    }
};

[[maybe_unused]] testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new ToolEnvironment);

std::string shellQuoted(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

CliResult runTool(const std::vector<std::string> &args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}

std::optional<std::string> toolPath(const std::string &name)
{
    std::string folders = "/usr/sbin:/sbin";
    if (const char *path = std::getenv("PATH"))
        folders = std::string(path) + ":" + folders;
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        std::error_code error;
        if (!folder.empty() && fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    return std::nullopt;
}

ProcessResult runProcess(const std::vector<std::string> &argv)
{
    std::string command;
    for (const std::string &arg : argv)
        command += shellQuoted(arg) + " ";
    command += "2>&1 </dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot start " + argv.front());
    std::string output;
    std::array<char, 4096> buffer;
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "floppywright-cli-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::vector<std::uint8_t> readBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path &file)
{
    const auto bytes = readBytes(file);
    return {bytes.begin(), bytes.end()};
}

void writeText(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> treeOf(const fs::path &folder)
{
    std::vector<std::string> paths;
    for (const auto &item : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(item.path(), folder).string() +
                        (item.is_directory() ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    return paths;
}
