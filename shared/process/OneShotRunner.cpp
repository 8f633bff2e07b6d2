/*
 * Runs a checked program in a process group of its own and reports its output and how it ended.
 * execute has spawnChecked verify and start the file, then hands the child's pid and pipe ends to
 * superviseChild, which collects the output, enforces the limits and reaps the child. runHere does
 * this on the calling thread; run does it in the background and posts the result to an executor.
 * The destructor reaches background runs through the eventfd in Run, and a run cancelled that way
 * gives no reply.
 */
#include "shared/process/OneShotRunner.h"

#include "shared/core/OwnedFd.h"
#include "shared/process/ChildLaunch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

namespace sorvik {

using SteadyClock = std::chrono::steady_clock;
using Result = OneShotRunner::Result;

// Held by shared_ptr in the running task as well, so the descriptor stays open as long as the task
// may poll it.
struct OneShotRunner::Run
{
    std::atomic<bool> finished { false };
    int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~Run()
    {
        if (cancelFd >= 0)
            ::close(cancelFd);
    }
    void cancel() const
    {
        // An eventfd takes exactly eight bytes. Nothing here reads the counter back, so it stays
        // readable and a cancel sent before the first poll is still noticed.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(cancelFd, &one, sizeof one);
    }
};

namespace {

Result failed(Result::Outcome outcome, std::string problem)
{
    Result result;
    result.outcome = outcome;
    result.problem = std::move(problem);
    return result;
}

// The started child: its pid (leader of its own group) and the read ends of its two streams.
struct Child
{
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

std::variant<Child, Result> spawnChecked(const OneShotRunner::Command &command)
{
    OwnedFd file(ExecutableCheck::open(command.executable));
    if (file.get() < 0)
        return failed(Result::Outcome::Refused, std::strerror(errno));
    if (auto refused = ExecutableCheck::refusal(file.get(), command.executable, command.rules))
        return failed(Result::Outcome::Refused, *refused);

    std::array<int, 2> out { -1, -1 }, err { -1, -1 };
    if (::pipe2(out.data(), O_CLOEXEC) != 0)
        return failed(Result::Outcome::LaunchFailed, std::strerror(errno));
    OwnedFd outRead(out[0]), outWrite(out[1]);
    if (::pipe2(err.data(), O_CLOEXEC) != 0)
        return failed(Result::Outcome::LaunchFailed, std::strerror(errno));
    OwnedFd errRead(err[0]), errWrite(err[1]);
    // The child reads an immediate end of input instead of sharing ours.
    OwnedFd input(::open("/dev/null", O_RDONLY | O_CLOEXEC));

    // The last value asks for an own process group, which the kills of the negative pid in
    // superviseChild rely on.
    ChildLaunch launch {
        command.executable, command.arguments, command.environment, input.get(), outWrite.get(), errWrite.get(), true
    };
    if (ExecutableCheck::isScript(file.get()))
        launch.keepOpen = file.get();
    // The checked descriptor itself is what runs, so the file cannot be swapped after the check.
    const auto pid = launch.spawn("/proc/self/fd/" + std::to_string(file.get()));
    if (!pid)
        return failed(Result::Outcome::LaunchFailed, std::strerror(errno));
    // The read ends pass to the caller, while our copies of the write ends close on return. If we
    // kept them open, the streams would never report their end.
    return Child { *pid, outRead.release(), errRead.release() };
}

// Reads one chunk into text, keeping at most limit bytes; false at the end of the stream.
bool readInto(int fd, std::string &text, std::size_t limit, bool &truncated)
{
    std::array<char, 65536> buffer;
    ssize_t n;
    do
        n = ::read(fd, buffer.data(), buffer.size());
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN)
        return true;
    // Zero is the end of the stream; other read errors are treated the same way.
    if (n <= 0)
        return false;
    // With a limit of 10 and 8 bytes kept, room is 2: of 5 new bytes 2 are stored and truncated is
    // set. Reading goes on past the limit so that the child does not block on a full pipe.
    const std::size_t room = limit - std::min(limit, text.size());
    const auto got = static_cast<std::size_t>(n);
    text.append(buffer.data(), std::min(room, got));
    truncated = truncated || got > room;
    return true;
}

bool hasExited(pid_t pid)
{
    siginfo_t info {};
    // WNOWAIT leaves the child a zombie: its pid, and so its group's id, stay ours until it is reaped.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int pollTimeout(SteadyClock::time_point now, SteadyClock::time_point next, bool canWaitForExit)
{
    // The cast rounds down, so one is added: with 0.4 ms left the wait is 1 ms rather than 0,
    // which would spin.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    // Without a pidfd the exit is only noticed by looking again.
    const long long cap = canWaitForExit ? 60'000 : 50;
    return static_cast<int>(std::clamp<long long>(left, 0, cap));
}

// Waits for the child, collecting its output and enforcing the limits; none when cancelled.
std::optional<Result> superviseChild(const Child &child, const OneShotRunner::Limits &limits, int cancelFd)
{
    // Takes ownership of both read ends; resetting one to -1 marks that stream as finished.
    OwnedFd out(child.out), err(child.err);
    OwnedFd exitFd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0)));
    Result result;
    const auto deadline = SteadyClock::now() + limits.timeout;
    std::optional<SteadyClock::time_point> killAt;
    std::optional<SteadyClock::time_point> readUntil; // set when the engine has ended
    bool killed = false, timedOut = false, cancelled = false;
    for (;;) {
        // Must come before the child is reaped: while it is a zombie its group id cannot be
        // reused, so the kill cannot hit strangers.
        if (!readUntil && hasExited(child.pid)) {
            readUntil = SteadyClock::now() + limits.readerGrace;
            ::kill(-child.pid, SIGKILL); // whatever it left behind in its group
        }
        const auto now = SteadyClock::now();
        const bool exited = readUntil.has_value();
        // The grace period bounds the wait when a process that left the group still holds a pipe
        // open.
        if (cancelled || (exited && out.get() < 0 && err.get() < 0) || (exited && now >= *readUntil))
            break;
        if (!exited && now >= deadline && !timedOut) {
            timedOut = true;
            ::kill(-child.pid, SIGTERM);
            // With a timeout of 10 s and a delay of 2 s, SIGTERM goes out at 10 s and SIGKILL at
            // 12 s. Each is sent once.
            killAt = now + limits.killDelay;
        }
        if (!exited && killAt && now >= *killAt && !killed) {
            killed = true;
            ::kill(-child.pid, SIGKILL);
        }
        // poll skips negative descriptors and reports nothing for them, which covers finished
        // streams and a missing cancel descriptor. The exit descriptor is dropped after the exit
        // because it would stay readable and wake every poll.
        std::array<pollfd, 4> fds { { { out.get(), POLLIN, 0 },
                                      { err.get(), POLLIN, 0 },
                                      { exited ? -1 : exitFd.get(), POLLIN, 0 },
                                      { cancelFd, POLLIN, 0 } } };
        // The next moment something is due: the end of the grace period, the pending SIGKILL, or
        // the deadline. A moment already past is raised to now, giving a wait of 1 ms.
        const auto next = exited ? *readUntil : killAt && !killed ? *killAt : deadline;
        ::poll(fds.data(), fds.size(), pollTimeout(now, std::max(next, now), exitFd.get() >= 0));
        if (fds[3].revents != 0) {
            cancelled = true;
            ::kill(-child.pid, SIGKILL);
        }
        // Tests for any event, not just POLLIN, because a hang-up without data must also lead to
        // the read that finds the end.
        if (fds[0].revents != 0 && !readInto(out.get(), result.output, limits.maxOutputBytes, result.truncated))
            out.reset();
        if (fds[1].revents != 0 && !readInto(err.get(), result.errorOutput, limits.maxOutputBytes, result.truncated))
            err.reset();
    }
    int status = 0;
    // Reaps the child on the cancelled path too, so no zombie is left behind.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) { }
    if (cancelled)
        return std::nullopt;
    if (WIFSIGNALED(status)) {
        result.outcome = Result::Outcome::Signaled;
        result.status = WTERMSIG(status);
    } else {
        result.outcome = Result::Outcome::Exited;
        result.status = WEXITSTATUS(status);
    }
    // Replaces the outcome but keeps status, which still holds the signal or exit code.
    if (timedOut)
        result.outcome = Result::Outcome::TimedOut;
    return result;
}

std::optional<Result> execute(const OneShotRunner::Command &command, const OneShotRunner::Limits &limits, int cancelFd)
{
    auto spawned = spawnChecked(command);
    if (auto *result = std::get_if<Result>(&spawned))
        return std::move(*result);
    return superviseChild(std::get<Child>(spawned), limits, cancelFd);
}

} // namespace

OneShotRunner::OneShotRunner(Limits limits)
    : m_limits(limits)
{ }

OneShotRunner::~OneShotRunner()
{
    // Cancels all runs before joining them, so they wind down together instead of one after
    // another.
    std::lock_guard lock(m_mutex);
    m_runs.forEach([](Run &run) { run.cancel(); });
    m_runs.joinAll();
}

OneShotRunner::Result OneShotRunner::runHere(const Command &command, const Limits &limits)
{
    // Without a cancel descriptor the run always ends with a result.
    return execute(command, limits, -1).value_or(Result {});
}

void OneShotRunner::run(Command command, Executor &replyOn, Completion done)
{
    // replyOn is kept as a plain pointer, so the executor must outlive the run. Command, limits
    // and callback are held by the task itself.
    std::lock_guard lock(m_mutex);
    auto run = std::make_shared<Run>();
    m_runs.start(
        run,
        [run, command = std::move(command), limits = m_limits, replyOn = &replyOn, done = std::move(done)]() mutable {
            pthread_setname_np(pthread_self(), "sorvik-run");
            // Refusals and launch failures are posted like other results; only a cancelled run
            // leaves done uncalled.
            if (auto result = execute(command, limits, run->cancelFd))
                replyOn->post(
                    [done = std::move(done), result = std::move(*result)]() mutable { done(std::move(result)); });
            run->finished = true;
        });
}

} // namespace sorvik
