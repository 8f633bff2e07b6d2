/*
 * Turns the filled-in launch description into one posix_spawn call. Stream moves and signal
 * settings are prepared first, then the argument and environment arrays, and the spawn objects are
 * destroyed whether or not the child started.
 */
#include "shared/process/ChildLaunch.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace sorvik {

namespace {

// The pointers lead into the given strings, so that vector must stay unchanged until the spawn
// returns. The closing null marks the end of the array.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (auto &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

std::optional<pid_t> ChildLaunch::spawn(const std::string &path) const
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error, STDERR_FILENO);
    if (keepOpen >= 0)
        posix_spawn_file_actions_adddup2(&actions, keepOpen, keepOpen); // clears close-on-exec

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly.
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownProcessGroup) {
        // Group 0 makes the child's own pid its group id.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attributes, flags);

    std::vector<std::string> argStrings { program };
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings;
    if (environment) {
        for (const auto &[name, value] : *environment)
            envStrings.push_back(name + "=" + value);
    }
    auto argv = pointers(argStrings);
    auto envp = pointers(envStrings);

    pid_t pid = -1;
    const int failure =
        ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        // posix_spawn returns its error instead of setting errno; stored after the cleanup calls,
        // which could overwrite it.
        errno = failure;
        return std::nullopt;
    }
    return pid;
}

} // namespace sorvik
