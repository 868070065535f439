/*
 * Finds and runs outside programs for tests, with no shell between. findProgram walks PATH and
 * then the system folders. runProgram merges the environment changes into the inherited
 * environment and spawns the program with both output streams on one pipe. It reads that pipe to
 * its end, then reaps the child for its status and processor time.
 */
#include "externalprogram.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string nameOf(const std::string &variable)
{
    // A string with no '=' is its own name.
    return variable.substr(0, variable.find('='));
}

// The process's environment with `changes` applied.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &changes)
{
    std::vector<std::string> merged;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string &change : changes)
            replaced = replaced || nameOf(change) == nameOf(variable);
        // An inherited variable is dropped when any change names it; the changes are appended
        // after, so "HOME=/tmp" replaces HOME and "NEW=1" adds NEW.
        if (!replaced)
            merged.push_back(variable);
    }
    merged.insert(merged.end(), changes.begin(), changes.end());
    return merged;
}

std::vector<char *> pointersTo(std::vector<std::string> &texts)
{
    // The null-ended array points into texts, which must outlive it and not be resized meanwhile.
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::optional<std::string> findProgram(const std::string &name)
{
    std::string folders = "/usr/sbin:/sbin";
    if (const char *path = std::getenv("PATH"))
        folders = std::string(path) + ":" + folders;
    std::stringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // An empty piece, as from "::" in PATH, is skipped rather than meaning the current folder.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0 &&
            std::filesystem::is_regular_file(candidate))
            return candidate.string();
    }
    return std::nullopt;
}

ProgramRun runProgram(const std::vector<std::string> &argv,
                      const std::vector<std::string> &environment)
{
    if (argv.empty())
        throw std::invalid_argument("runProgram: no program named");
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of the spawned program, apart from the dup2 copies made
    // below.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    const int reading = ends[0];
    const int writing = ends[1];
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = mergedEnvironment(environment);

    // Both ends close in the child on exec; the duplicates on its standard streams stay open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writing, 1);
    posix_spawn_file_actions_adddup2(&actions, writing, 2);
    pid_t pid = 0;
    // posix_spawnp returns an error number rather than setting errno; the pointer arrays are
    // temporaries that last until this call returns.
    const int failed = ::posix_spawnp(&pid, arguments.front().c_str(), &actions, nullptr,
                                      pointersTo(arguments).data(), pointersTo(variables).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(writing);
    if (failed != 0) {
        ::close(reading);
        return {-1, "cannot start " + argv.front() + ": " + std::strerror(failed), 0};
    }

    ProgramRun run;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t got = ::read(reading, buffer.data(), buffer.size());
        if (got > 0)
            run.output.append(buffer.data(), std::size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(reading);
    int status = 0;
    rusage usage{};
    // wait4 also fills usage with the child's processor time.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return run;
    }
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    // For example, 1 s plus 250000 µs of user time and 0.5 s of system time give 1.75.
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
