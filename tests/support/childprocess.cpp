/*
 * Forks the test process to run a callable apart from it and turns how the copy ended into one
 * int: its exit status, or minus the signal that killed it. runAsNobody drops to the nobody user
 * inside the copy, so the switch never reaches the test process.
 */
#include "childprocess.h"

#include <csignal>
#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t startChild(const std::function<int()> &body)
{
    const pid_t child = ::fork();
    // The parent gets the pid, or -1 when fork failed; only the child goes on.
    if (child != 0)
        return child;
    int status = 99;
    try {
        status = body();
    } catch (...) {
    }
    // Not exit(): the parent's test framework must not run its exit handlers here.
    ::_exit(status);
}

int waitForChild(pid_t child)
{
    if (child < 0)
        return -1;
    int status = 0;
    // Retries until waitpid succeeds, including after EINTR.
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

int runInChild(const std::function<int()> &body)
{
    return waitForChild(startChild(body));
}

std::optional<int> runAsNobody(const std::function<int()> &body)
{
    if (::geteuid() != 0)
        return std::nullopt;
    return runInChild([&] {
        // Groups go first: once setuid has left root, the process may no longer change them. 98
        // marks a failed switch.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 ||
            ::setuid(kNobodyUser) != 0)
            return 98;
        return body();
    });
}
