/*
 * Looks a program up, starts it without a shell in its own process group, and collects standard
 * output and error through one pipe. A single loop both reads that pipe and enforces the time
 * limit; afterwards the process is reaped for its exit status. The result starts as not found and
 * is filled in step by step, so an early return reports how far the run got.
 */
#include "engine/upkeep/ToolRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sorvik::engine {

namespace {

constexpr std::size_t kOutputLimit = 64 * 1024;

} // namespace

std::string ToolResult::lastLine() const
{
    std::istringstream lines(output);
    std::string line, last;
    // Blank lines are passed over, so an "error" line followed by empty ones still gives "error";
    // output without text gives an empty string.
    while (std::getline(lines, line)) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    }
    return last.substr(0, 200);
}

bool toolExists(const std::string &program, const char *searchPath)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char *path = searchPath ? searchPath : std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + program;
        struct stat st{};
        // Directories can carry the execute permission too, so access alone would accept one.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

ToolResult runTool(const std::vector<std::string> &argv, std::chrono::seconds limit)
{
    ToolResult result;
    if (argv.empty() || !toolExists(argv[0]))
        return result;
    result.found = true;

    int pipeFds[2];
    // Close-on-exec keeps the raw pipe ends out of the tool; the dup2 copies below lose the flag
    // and stay open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored SIGPIPE is inherited across exec, so it is set back to its default for the tool.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Its own process group, so a stop reaches the tool's children too.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    // The parent must also close its own write end, or the read loop would never see end of file.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        result.found = rc != ENOENT;
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool terminated = false;
    std::chrono::steady_clock::time_point killAt{};
    char buffer[4096];
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (!terminated && now >= deadline) {
            ::kill(-pid, SIGTERM);
            terminated = true;
            // Stays set even if the tool then exits with 0, so succeeded() is false.
            result.timedOut = true;
            killAt = now + std::chrono::seconds(3);
        } else if (terminated && now >= killAt) {
            ::kill(-pid, SIGKILL);
            // Pushes the next SIGKILL an hour off, so it isn't repeated on each pass.
            killAt = now + std::chrono::hours(1);
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waking after at most 200 ms lets the loop check the deadline while the tool prints
        // nothing.
        const int ready = ::poll(&p, 1, 200);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Past the limit, data is still read but dropped, because a full pipe would block the
        // tool.
        if (result.output.size() < kOutputLimit)
            result.output.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kOutputLimit - result.output.size()));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace sorvik::engine
