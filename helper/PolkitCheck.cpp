/*
 * Runs pkcheck for a task and turns its exit status into granted, dismissed or refused. While it
 * runs, waitForExit() watches both the child and the caller's connection, so a hang-up stops the
 * child. The child is left unreaped until reap(), which keeps its pid valid for the signal. The
 * call blocks for as long as the question is open.
 */
#include "helper/PolkitCheck.h"

#include "shared/core/OwnedFd.h"
#include "shared/process/ChildLaunch.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>

namespace sorvik {
namespace {

using Authorization = HelperRequests::Authorization;

// With WNOHANG, waitid also returns 0 when the child is still running, and si_pid is then 0;
// comparing it with pid tells the two apart.
bool hasExited(pid_t pid)
{
    siginfo_t info {};
    // WNOWAIT keeps the child unreaped, so its pid stays ours to signal.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits until the child exits (true) or the connection is hung up (false).
bool waitForExit(pid_t pid, int connection)
{
    // A pidfd becomes readable when the process exits, so one poll can wait for the exit and the
    // hang-up together. If none can be had, poll ignores the negative descriptor and wakes every
    // 100 ms.
    const OwnedFd exitFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        if (hasExited(pid))
            return true;
        std::array<pollfd, 2> fds { { { exitFd.get(), POLLIN, 0 }, { connection, POLLRDHUP, 0 } } };
        // Without a pidfd the exit is only noticed by looking again.
        const int ready = ::poll(fds.data(), fds.size(), exitFd.isValid() ? -1 : 100);
        if (ready < 0 && errno != EINTR)
            return true;
        // The child is looked at once more, so an answer given just before the hang-up still
        // counts.
        if ((fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0 && !hasExited(pid))
            return false;
    }
}

int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

} // namespace

PolkitCheck::PolkitCheck(std::string pkcheck, const Log &log)
    : m_pkcheck(std::move(pkcheck))
    , m_log(log)
{ }

Authorization PolkitCheck::operator()(const PrivilegedHelper::Task &task, const HelperRequests::Caller &caller) const
{
    auto arguments = PrivilegedHelper::authorizationCheck(task, caller.pid, caller.startTime, caller.uid);
    // The first element is the program's name, which ChildLaunch takes apart from the arguments;
    // the path to start is given to spawn().
    const std::string program = arguments.front();
    arguments.erase(arguments.begin());
    const OwnedFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const ChildLaunch launch { program,    arguments,  Environment { { "PATH", "/usr/bin:/bin" } },
                               null.get(), null.get(), null.get() };
    const auto pid = launch.spawn(m_pkcheck);
    if (!pid) {
        m_log.error("pkcheck didn't start: " + std::string(std::strerror(errno)));
        return Authorization::refused;
    }
    // After SIGTERM the child is still waited for, so that it does not stay behind as a zombie.
    if (!waitForExit(*pid, caller.connection)) {
        ::kill(*pid, SIGTERM);
        reap(*pid);
        m_log.info("the caller left while its password was asked for " + task.id);
        return Authorization::refused;
    }
    const int status = reap(*pid);
    // A pkcheck ended by a signal has no exit status to read, so it counts as a refusal.
    if (!WIFEXITED(status))
        return Authorization::refused;
    if (WEXITSTATUS(status) == PrivilegedHelper::pkcheckDismissed)
        return Authorization::dismissed;
    return WEXITSTATUS(status) == 0 ? Authorization::granted : Authorization::refused;
}

} // namespace sorvik
