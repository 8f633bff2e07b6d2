#include "tests/support/HelperDaemon.h"

#include "shared/core/OwnedFd.h"
#include "shared/process/ChildLaunch.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace sorvik::test {
namespace {

// Whether a socket of this machine listens at path: a line of /proc/net/unix with the listening flag
// (__SO_ACCEPTCON) and the path as its last field.
bool listensAt(const std::string &path)
{
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, name;
        if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> name) || name != path)
            continue;
        if (std::stoul(flags, nullptr, 16) & 0x10000)
            return true;
    }
    return false;
}

} // namespace

HelperDaemon::HelperDaemon(const std::string &program, const std::filesystem::path &folder,
                           std::vector<std::string> options)
    : HelperDaemon(program, folder, std::move(options), -1)
{ }

HelperDaemon::HelperDaemon(const std::string &program, const std::filesystem::path &folder,
                           std::vector<std::string> options, int activatedSocket)
    : m_socketPath(socketPath(folder))
    , m_logPath((folder / "helper.log").string())
{
    std::string path = program;
    if (activatedSocket < 0) {
        options.insert(options.begin(), { "--socket", m_socketPath });
    } else {
        // As systemd does: the socket on descriptor 3, LISTEN_PID naming the process that runs the helper.
        options.insert(options.begin(),
                       { "-c",
                         "export LISTEN_PID=$$ LISTEN_FDS=1; exec \"$0\" \"$@\" 3<&" + std::to_string(activatedSocket),
                         program });
        path = "/bin/sh";
    }
    const OwnedFd input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const OwnedFd log(::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    const ChildLaunch launch { path, options, std::nullopt, input.get(), log.get(), log.get(), false, activatedSocket };
    m_pid = launch.spawn(path).value_or(-1);
    // Told by the kernel's table, not by connecting: a connection made only to look would hold one of the
    // helper's places for callers until the helper noticed it had gone, and tests fill those places.
    m_listening = m_pid > 0 && waitFor([&] { return listensAt(m_socketPath); });
}

std::string HelperDaemon::socketPath(const std::filesystem::path &folder)
{
    return (folder / "helper.sock").string();
}

HelperDaemon::~HelperDaemon()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    if (!waitForExit(std::chrono::seconds(10))) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string HelperDaemon::log() const
{
    return readFile(m_logPath);
}

bool HelperDaemon::waitForLog(const std::string &text) const
{
    return waitFor([&] { return log().find(text) != std::string::npos; });
}

std::optional<int> HelperDaemon::waitForExit(std::chrono::milliseconds limit)
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    const bool ended = waitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit);
    if (!ended)
        return std::nullopt;
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace sorvik::test
