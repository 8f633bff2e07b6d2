#pragma once
// Starts a child of ours with posix_spawn: its three standard streams from the given descriptors,
// SIGPIPE back at its default and no signal blocked (we ignore and block some), optionally in a process
// group of its own so that it and whatever it starts can be ended together.

#include "shared/core/Environment.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sorvik {

struct ChildLaunch
{
    std::string program; // argv[0]
    std::vector<std::string> arguments;
    // Absent: the child inherits our environment; present: exactly these variables.
    std::optional<Environment> environment;
    int input = -1;
    int output = -1;
    int error = -1;
    bool ownProcessGroup = false;
    // A descriptor the child keeps open although it is close-on-exec (a script run from a descriptor).
    int keepOpen = -1;

    // Runs path; the child's pid, or none with errno set.
    std::optional<pid_t> spawn(const std::string &path) const;
};

} // namespace sorvik
