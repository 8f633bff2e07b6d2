/*
 * Runs each call to the helper on a worker thread and posts its result to the executor. Unit
 * changes spawn pkexec and judge its exit status; task runs connect to the socket, check the
 * peer's user and the version, then send the task. Worker and client share a Call holding the
 * socket or child the worker may be blocked on, so the destructor can wake the worker before
 * joining it. One mutex guards the list of calls, and each Call's own mutex guards its slots and
 * its abandoned flag.
 */
#include "SorvikKit/maintenance/HelperClient.h"

#include "shared/core/Log.h"
#include "shared/core/OwnedFd.h"
#include "shared/helper/HelperWire.h"
#include "shared/ipc/LineReader.h"
#include "shared/ipc/UnixSocket.h"
#include "shared/process/ChildLaunch.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace sorvik {

namespace fs = std::filesystem;

// One call under way: what must be undone to abandon it, and whether its completion may still run.
struct HelperClient::Call
{
    std::mutex mutex;
    bool abandoned = false;
    int socket = -1;
    pid_t child = -1; // unreaped while set, so signalling it cannot reach another process
    // Set without the mutex once the work has returned, hence atomic.
    std::atomic<bool> finished { false };

    // false once abandoned: the caller must stop.
    bool attach(int &slot, int value)
    {
        // Storing and testing under one lock leaves no gap: either abandon() finds the value in
        // the slot, or the caller learns that the call was abandoned and must stop by itself.
        std::lock_guard lock(mutex);
        slot = value;
        return !abandoned;
    }
    void abandon()
    {
        std::lock_guard lock(mutex);
        abandoned = true;
        // shutdown() wakes a blocked read but keeps the descriptor open, so its number cannot be
        // reused while the worker still holds it.
        if (socket >= 0)
            ::shutdown(socket, SHUT_RDWR);
        if (child > 0)
            ::kill(child, SIGTERM);
    }
};

namespace {

// An engine answer of 1 MiB with every byte escaped still fits.
constexpr std::size_t kReplyLineLimit = std::size_t(8) << 20;

const Log &helperLog()
{
    static const Log log("com.qetra.DiskSorvik", "helper");
    return log;
}

std::string unitCommand(const std::string &action)
{
    return "pkexec systemctl " + action + " --now " + std::string(PrivilegedHelper::socketUnit);
}

// A file only the system user can have written: theirs, and writable by nobody else.
bool systemOwned(const fs::path &path, uid_t systemUID)
{
    struct stat st = {};
    // lstat() with S_ISREG turns down a symbolic link, even one to a system-owned file. Mode 0644
    // passes; 0664 does not, as the group may write.
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == systemUID &&
        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Hands a call's result to its completion on the executor, unless the client abandoned the call.
template<typename Done, typename Result>
void deliver(HelperClient::Call &call, Executor &executor, const Done &done, Result result)
{
    // Posting under the lock means that no completion can be posted any more once abandon() has
    // returned.
    std::lock_guard lock(call.mutex);
    if (!call.abandoned)
        executor.post([done, result = std::move(result)] { done(result); });
}

HelperRunResult failed(HelperRunError::Kind kind)
{
    return HelperRunResult::failed(HelperRunError::of(kind));
}

HelperRunResult fromReply(const HelperWire::Reply &reply)
{
    if (reply.output)
        return HelperRunResult::answered(*reply.output);
    if (reply.cancelled)
        return HelperRunResult::dismissed();
    // A missing or unknown error code counts as engineFailed and so ends as noReply.
    switch (helpererror::fromRaw(reply.error.value_or("")).value_or(HelperError::engineFailed)) {
    case HelperError::notAuthorized:
        return failed(HelperRunError::Kind::notAuthorized);
    case HelperError::busy:
        return failed(HelperRunError::Kind::busy);
    case HelperError::engineInvalid:
        return failed(HelperRunError::Kind::engineInvalid);
    case HelperError::unknownTask:
    case HelperError::engineFailed:
        break;
    }
    return failed(HelperRunError::Kind::noReply);
}

// Sends one request and reads its reply; none when the helper did not answer in time or sensibly.
std::optional<HelperWire::Reply> exchange(const UnixSocket &socket, LineReader &reader, const std::string &request,
                                          std::chrono::milliseconds wait)
{
    if (!socket.sendAll(request))
        return std::nullopt;
    // The wait starts after sending, so the version and the run each get the full time for their
    // reply.
    const auto line = reader.readLine(std::chrono::steady_clock::now() + wait);
    return line ? HelperWire::parseReply(*line) : std::nullopt;
}

} // namespace

HelperClient::HelperClient(Setup setup, Executor &replyOn)
    : m_setup(std::move(setup))
    , m_replyOn(replyOn)
{ }

HelperClient::~HelperClient()
{
    // joinAll() waits for the workers, so the calls are abandoned first; otherwise an open
    // password dialog could hold up destruction.
    std::lock_guard lock(m_mutex);
    m_calls.forEach([](Call &call) { call.abandon(); });
    m_calls.joinAll();
}

std::string HelperClient::registerCommand()
{
    return unitCommand("enable");
}

std::string HelperClient::unregisterCommand()
{
    return unitCommand("disable");
}

HelperStatus HelperClient::status() const
{
    if (!runsInstalled())
        return HelperStatus::unsupported;
    struct stat st = {};
    const bool listening =
        ::lstat(m_setup.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == m_setup.systemUID;
    return listening ? HelperStatus::enabled : HelperStatus::notRegistered;
}

// The helper serves only the app of its own prefix, so the app must run from there: a root-owned file
// beside a root-owned helper, outside the build tree.
bool HelperClient::runsInstalled() const
{
    std::error_code error;
    const fs::path program =
        m_setup.program.empty() ? fs::read_symlink("/proc/self/exe", error) : fs::path(m_setup.program);
    // Resolves links so that the tests below see the real file. If the link above could not be
    // read, the path is empty and fails here.
    const fs::path resolved = fs::canonical(program, error);
    if (error)
        return false;
    // The added slash keeps neighbours apart: with the tree /src/build, /src/build2/app is not
    // taken for a part of it.
    const std::string tree = m_setup.buildTree.empty() ? std::string() : m_setup.buildTree + "/";
    if (!tree.empty() && resolved.string().starts_with(tree))
        return false;
    // Two levels up: /usr/bin/app gives the prefix /usr.
    const fs::path prefix = resolved.parent_path().parent_path();
    return systemOwned(resolved, m_setup.systemUID) &&
        systemOwned(PrivilegedHelper::helperProgram(prefix), m_setup.systemUID);
}

void HelperClient::registerHelper(ChangeDone done)
{
    changeUnit("enable", std::move(done));
}

void HelperClient::unregisterHelper(ChangeDone done)
{
    changeUnit("disable", std::move(done));
}

void HelperClient::changeUnit(const std::string &action, ChangeDone done)
{
    start([this, action, done = std::move(done)](Call &call) {
        deliver(call, m_replyOn, done, runUnitCommand(action, call));
    });
}

std::optional<std::string> HelperClient::runUnitCommand(const std::string &action, Call &call) const
{
    const auto status = runPkexec(action, call);
    // Only a normal exit with code 0 is success. A failed start, a signal or another exit code
    // returns the command as the failure text.
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        return std::nullopt;
    const std::string command = unitCommand(action);
    helperLog().error(command + " didn't succeed");
    return command;
}

// pkexec's wait status; none when it did not start.
std::optional<int> HelperClient::runPkexec(const std::string &action, Call &call) const
{
    const OwnedFd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    const ChildLaunch launch {
        "pkexec",     { "systemctl", action, "--now", std::string(PrivilegedHelper::socketUnit) },
        std::nullopt, null.get(),
        null.get(),   null.get()
    };
    const auto pid = launch.spawn(m_setup.pkexec);
    if (!pid)
        return std::nullopt;
    // The call was abandoned between spawn and attach, when abandon() had no process to signal, so
    // the child is ended here and still reaped below.
    if (!call.attach(call.child, *pid))
        ::kill(*pid, SIGTERM);
    siginfo_t info {};
    // WNOWAIT waits for the exit but leaves the child unreaped, so its process number stays taken
    // while abandon() may signal it. The slot is cleared before waitpid() reaps the child; in the
    // other order the signal could hit an unrelated process.
    while (::waitid(P_PID, static_cast<id_t>(*pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
    call.attach(call.child, -1);
    int status = 0;
    while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

void HelperClient::run(const PrivilegedHelper::Task &task, RunDone done)
{
    start([this, task, done = std::move(done)](Call &call) { deliver(call, m_replyOn, done, runTask(task, call)); });
}

HelperRunResult HelperClient::runTask(const PrivilegedHelper::Task &task, Call &call) const
{
    const UnixSocket socket = UnixSocket::connectTo(m_setup.socketPath);
    if (!socket.isValid() || !call.attach(call.socket, socket.fd()))
        return failed(HelperRunError::Kind::noReply);
    auto result = converse(socket, task);
    // Cleared while the socket is still open, so abandon() cannot shut down a descriptor number
    // that has passed to something else.
    call.attach(call.socket, -1);
    return result;
}

HelperRunResult HelperClient::converse(const UnixSocket &socket, const PrivilegedHelper::Task &task) const
{
    const auto peer = socket.peer();
    // Checked before anything is sent, so a socket served by another user does not receive the
    // task.
    if (!peer || peer->uid != m_setup.systemUID) {
        helperLog().error("the helper's socket is served by another user");
        return failed(HelperRunError::Kind::noReply);
    }
    // One reader serves both replies, so anything it has read beyond the first line is still there
    // for the second.
    LineReader reader(socket.fd(), kReplyLineLimit);
    const auto version = exchange(socket, reader, HelperWire::versionRequest(), m_setup.replyWait);
    if (!version || !version->version)
        return failed(HelperRunError::Kind::noReply);
    if (*version->version != m_setup.versionText)
        return failed(HelperRunError::Kind::versionMismatch);
    const auto reply = exchange(socket, reader, HelperWire::runRequest(task.id), m_setup.replyWait);
    return reply ? fromReply(*reply) : failed(HelperRunError::Kind::noReply);
}

void HelperClient::start(std::function<void(Call &)> work)
{
    std::lock_guard lock(m_mutex);
    auto call = std::make_shared<Call>();
    m_calls.start(call, [call, work = std::move(work)] {
        // Linux allows thread names of at most 15 characters; this one has 13.
        pthread_setname_np(pthread_self(), "sorvik-helper");
        work(*call);
        call->finished = true;
    });
}

} // namespace sorvik
