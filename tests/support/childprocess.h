#pragma once

#include <functional>
#include <optional>
#include <sys/types.h>

// The user and group "nobody": someone who owns nothing in a test's folders.
inline constexpr uid_t kNobodyUser = 65534;
inline constexpr gid_t kNobodyGroup = 65534;

// Runs body in a forked copy of this process and returns its exit status, or minus the number
// of the signal that ended it. An exception out of body is status 99.
int runInChild(const std::function<int()> &body);
// Starts body in a forked copy and returns its process id at once; waitForChild collects it.
pid_t startChild(const std::function<int()> &body);
int waitForChild(pid_t child);

// runInChild as the user nobody; nothing when this process, not being root, cannot switch.
std::optional<int> runAsNobody(const std::function<int()> &body);
