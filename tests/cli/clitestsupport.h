#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What one in-process run of the tool printed.
struct CliResult
{
    int status;
    std::string out;
    std::string err;
};

CliResult runTool(const std::vector<std::string> &args);

// A peer tool: its absolute path, or nothing when it is not installed.
std::optional<std::string> toolPath(const std::string &name);
// Runs a program and returns its exit status and everything it printed on both streams.
struct ProcessResult
{
    int status;
    std::string output;
};
ProcessResult runProcess(const std::vector<std::string> &argv);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    // The path of a name inside, as text for the tool's arguments.
    std::string operator/(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path &file);
std::string readText(const std::filesystem::path &file);
void writeText(const std::filesystem::path &file, const std::string &text);
// Every path below the folder, relative and sorted; folders end in "/".
std::vector<std::string> treeOf(const std::filesystem::path &folder);
