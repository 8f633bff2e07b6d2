/*
 * Runs the engine as a child process and moves lines between it and the handlers. start() launches
 * the child and detaches four threads, for its output, its error stream, its exit and its input.
 * They share one Shared block through shared_ptr, so it outlives the transport if they are still
 * working. send() writes directly while the pipe has room and otherwise leaves the rest to the
 * input thread. The ended handler runs once, after both the end of output and the exit status have
 * been seen, whichever comes last.
 */
#include "SorvikKit/channel/StdioTransport.h"

#include "SorvikKit/channel/LineSplitter.h"
#include "shared/core/Log.h"
#include "shared/process/BrokenPipes.h"
#include "shared/process/ChildLaunch.h"
#include "shared/process/ExecutableCheck.h"

#include <array>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sorvik {

struct StdioTransport::Shared
{
    // Held while the fields below change after the launch. It is not recursive, so a handler that
    // may call send() or stop() must run without it.
    std::mutex mutex;
    std::condition_variable wake; // queue, closing and reaped changes
    Handlers handlers;
    pid_t pid = -1;
    bool reaped = false;

    int inputFd = -1;
    bool closing = false;
    std::deque<std::string> queue; // bytes the pipe could not take yet, in order
    // Nonzero only while the front line is partly written; it goes back to 0 whenever that line
    // leaves the queue.
    std::size_t queueOffset = 0; // bytes of queue.front() already written
    int wakeFd = -1; // eventfd that breaks the writer out of poll

    // Ends the line stream once both the output has ended and the exit is known.
    bool outputEnded = false;
    // The exit status with false, or the signal number with true.
    std::optional<std::pair<int, bool>> exit;
    bool overflowed = false;
    bool finished = false;

    ~Shared()
    {
        // Closed here and not by a thread, because beginStopLocked() may write to it for as long
        // as anyone holds the block.
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    // Called by both the output thread and the exit thread; the first one to arrive returns
    // without effect. The lock must be held on entry and is held again on return.
    void finishLocked(std::unique_lock<std::mutex> &lock);
    // The caller holds the mutex and passes the owning pointer, which the timer thread keeps so
    // that the block stays alive while it waits.
    void beginStopLocked(std::chrono::milliseconds terminateDelay, const std::shared_ptr<Shared> &self);
};

namespace {

const Log &engineLog()
{
    static const Log log("com.qetra.DiskSorvik", "engine");
    return log;
}

void nameThread(const char *name)
{
    // Linux allows 15 characters plus the terminator; a longer name is refused and the thread
    // keeps its old one.
    pthread_setname_np(pthread_self(), name);
}

void ignoreSigpipeOnce()
{
    static std::once_flag once;
    // A write to an engine that has gone must fail with EPIPE, not kill the app.
    std::call_once(once, keepRunningWhenReadersGo);
}

ssize_t readRetrying(int fd, char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        // Returns 0 at the end of the stream and -1 on a real error; both end the reading loops.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// UTF-8 with invalid sequences replaced, so the log stays text.
std::string validUtf8(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. A stray
        // continuation byte such as 0x80 gives 0 and is replaced.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Checked before the continuation bytes are read, so a sequence cut off at the end is
        // never read past the string.
        bool ok = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            out += "\xEF\xBF\xBD";
            // Steps over one byte only, so text after a broken lead survives: the bytes E2 28 41
            // become the replacement character followed by "(A".
            ++i;
            continue;
        }
        out.append(bytes, i, length);
        i += length;
    }
    return out;
}

constexpr std::size_t kChunk = 65536;

} // namespace

void StdioTransport::Shared::finishLocked(std::unique_lock<std::mutex> &lock)
{
    // Waits for both ends: the process may exit while its last output is still in the pipe, and
    // that output must be delivered before ended.
    if (finished || !outputEnded || !exit)
        return;
    finished = true;
    std::optional<EngineError> error;
    // An over-long line takes precedence, since the exit that follows is the result of our own
    // stop. Otherwise status 0 gives no error, status 3 gives exited(3, false), and a death by
    // SIGTERM gives exited(15, true).
    if (overflowed)
        error = EngineError::protocolError("the engine wrote a line longer than the limit");
    else if (exit->first != 0 || exit->second)
        error = EngineError::exited(exit->first, exit->second);
    // Moved out so that it can run unlocked, and the handlers are cleared so that whatever they
    // captured is released.
    auto ended = std::move(handlers.ended);
    handlers = {};
    lock.unlock();
    if (ended)
        ended(error);
    lock.lock();
}

void StdioTransport::Shared::beginStopLocked(std::chrono::milliseconds terminateDelay,
                                             const std::shared_ptr<Shared> &self)
{
    if (pid < 0)
        return;
    // The writer is told once. The condition variable reaches it while it waits for work, the
    // eventfd while it sits in poll.
    if (!closing) {
        closing = true;
        wake.notify_all();
        // An eventfd takes exactly eight bytes. Its counter stays set until read, so a write that
        // comes just before the writer enters poll still wakes it.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
    std::thread([self, terminateDelay] {
        nameThread("sorvik-term");
        std::unique_lock lock(self->mutex);
        const auto reaped = [&] {
            return self->reaped;
        };
        // The wait releases the mutex, which lets waitForExit() reap the child and set the flag
        // meanwhile.
        if (self->wake.wait_for(lock, terminateDelay, reaped))
            return;
        ::kill(self->pid, SIGTERM); // not reaped, so the pid is still ours
        // An engine that ignores SIGTERM would hold its requests and its process for ever.
        if (!self->wake.wait_for(lock, terminateDelay, reaped))
            ::kill(self->pid, SIGKILL);
    }).detach();
}

StdioTransport::StdioTransport(std::string executable, std::vector<std::string> arguments, Options options)
    : m_executable(std::move(executable))
    , m_arguments(std::move(arguments))
    , m_options(std::move(options))
    , m_shared(std::make_shared<Shared>())
{
    ignoreSigpipeOnce();
}

StdioTransport::~StdioTransport()
{
    // Does not wait for the engine to exit. The handlers live in the shared block and can still be
    // called after this returns, so what they capture must allow for that.
    stop();
}

int StdioTransport::pid() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->pid;
}

namespace {

struct Pipes
{
    std::array<int, 2> in { -1, -1 }, out { -1, -1 }, err { -1, -1 };

    // Closes whatever was not taken, so an early return from start() leaks no pipe end.
    ~Pipes()
    {
        for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] }) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Hands the descriptor over to the caller; the -1 left behind keeps the destructor from
    // closing it as well.
    static int take(int &fd)
    {
        const int taken = fd;
        fd = -1;
        return taken;
    }
};

void readOutput(std::shared_ptr<StdioTransport::Shared> shared, int fd, std::size_t maxLine,
                std::chrono::milliseconds terminateDelay);
void readLog(int fd);
void waitForExit(std::shared_ptr<StdioTransport::Shared> shared);
void writeInput(std::shared_ptr<StdioTransport::Shared> shared);

} // namespace

std::optional<EngineError> StdioTransport::start(Handlers handlers)
{
    // With a verifier, the checked descriptor itself is what runs (through its /proc magic link).
    std::string path = m_executable;
    int checkedFd = -1;
    if (m_options.verify) {
        // Opened and verified before any pipe or process exists, so a refusal leaves nothing to
        // undo but this descriptor.
        checkedFd = ExecutableCheck::open(m_executable);
        if (checkedFd < 0)
            return EngineError::launchFailed(EngineError::fromErrno(errno).text());
        if (auto refused = m_options.verify(checkedFd)) {
            ::close(checkedFd);
            return refused;
        }
        path = "/proc/self/fd/" + std::to_string(checkedFd);
    }

    Pipes pipes;
    if (::pipe2(pipes.in.data(), O_CLOEXEC) != 0 || ::pipe2(pipes.out.data(), O_CLOEXEC) != 0 ||
        ::pipe2(pipes.err.data(), O_CLOEXEC) != 0) {
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        if (checkedFd >= 0)
            ::close(checkedFd);
        return EngineError::launchFailed(EngineError::fromErrno(error).text());
    }

    // The child gets the read end of its input and the write ends of its output and error stream.
    const ChildLaunch launch {
        m_executable, m_arguments, m_options.environment, pipes.in[0], pipes.out[1], pipes.err[1]
    };
    const auto launched = launch.spawn(path);
    const int spawnError = errno;
    if (checkedFd >= 0)
        ::close(checkedFd);
    if (!launched)
        return EngineError::launchFailed(EngineError::fromErrno(spawnError).text());
    const pid_t pid = *launched;

    // Taken out of Pipes because it must stay open after start(). It is non-blocking since send()
    // writes while holding the mutex.
    const int inputFd = Pipes::take(pipes.in[1]);
    ::fcntl(inputFd, F_SETFL, ::fcntl(inputFd, F_GETFL) | O_NONBLOCK); // our end only
    {
        // Everything is filled in before the threads start: readOutput() reads handlers.line and
        // waitForExit() reads pid without the lock.
        std::lock_guard lock(m_shared->mutex);
        m_shared->handlers = std::move(handlers);
        m_shared->pid = pid;
        m_shared->inputFd = inputFd;
        m_shared->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    // pipes' destructor closes the child's ends here, so end of output is seen once the engine exits.
    std::thread(readOutput, m_shared, Pipes::take(pipes.out[0]), m_options.maxLineBytes, m_options.terminateDelay)
        .detach();
    std::thread(readLog, Pipes::take(pipes.err[0])).detach();
    std::thread(waitForExit, m_shared).detach();
    std::thread(writeInput, m_shared).detach();
    return std::nullopt;
}

std::optional<EngineError> StdioTransport::send(std::string line)
{
    line += '\n';
    std::lock_guard lock(m_shared->mutex);
    Shared &s = *m_shared;
    // Once closing is set, lines are refused even if the writer has not closed the descriptor yet.
    if (s.inputFd < 0 || s.closing)
        return EngineError::notRunning();
    // Earlier bytes are still waiting, so writing now would put this line in front of them or in
    // the middle of one.
    if (!s.queue.empty()) {
        s.queue.push_back(std::move(line));
        return std::nullopt;
    }
    ssize_t written;
    do
        written = ::write(s.inputFd, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    if (written < 0 && errno != EAGAIN)
        return EngineError::fromErrno(errno);
    // EAGAIN means that nothing was taken. If a line of 100000 bytes is accepted up to 65536, the
    // writer carries on from that offset.
    const auto done = written < 0 ? std::size_t(0) : static_cast<std::size_t>(written);
    if (done == line.size())
        return std::nullopt;
    // The pipe is full (the engine is busy or the line is large): the writer thread finishes it.
    s.queue.push_back(std::move(line));
    s.queueOffset = done;
    s.wake.notify_all();
    return std::nullopt;
}

void StdioTransport::stop()
{
    // Returns at once; the waiting and the signals happen on a detached thread.
    std::lock_guard lock(m_shared->mutex);
    m_shared->beginStopLocked(m_options.terminateDelay, m_shared);
}

namespace {

void readOutput(std::shared_ptr<StdioTransport::Shared> shared, int fd, std::size_t maxLine,
                std::chrono::milliseconds terminateDelay)
{
    nameThread("sorvik-out");
    std::vector<char> buffer(kChunk);
    LineSplitter splitter(maxLine);
    auto deliver = [&](std::string &line) {
        // handlers.line is set before this thread starts and cleared only after this thread ends.
        if (shared->handlers.line)
            shared->handlers.line(std::move(line));
    };
    for (;;) {
        const ssize_t n = readRetrying(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        // Reading goes on without keeping anything, because an engine blocked on a full pipe could
        // not finish its exit.
        if (splitter.overflowed())
            continue; // drain until the engine, told to stop, closes its output
        // Lines completed before the over-long one in the same chunk are still delivered.
        for (auto &line : splitter.append(buffer.data(), static_cast<std::size_t>(n)))
            deliver(line);
        if (splitter.overflowed()) {
            engineLog().error("The engine wrote a line longer than the limit; stopping it.");
            std::lock_guard lock(shared->mutex);
            shared->overflowed = true;
            shared->beginStopLocked(terminateDelay, shared);
        }
    }
    ::close(fd);
    // The end of output also completes a last line without a line feed. After an overflow finish()
    // returns nothing, so no fragment is passed on as a line.
    if (auto rest = splitter.finish())
        deliver(*rest);
    std::unique_lock lock(shared->mutex);
    shared->outputEnded = true;
    shared->finishLocked(lock);
}

// Drains the error stream until it ends, so the engine cannot block on it. Each completed line is
// made valid text and goes through redaction before it is logged.
void readLog(int fd)
{
    nameThread("sorvik-log");
    std::vector<char> buffer(kChunk);
    LineSplitter splitter;
    for (;;) {
        const ssize_t n = readRetrying(fd, buffer.data(), buffer.size());
        if (n <= 0)
            break;
        for (const auto &line : splitter.append(buffer.data(), static_cast<std::size_t>(n)))
            engineLog().info(Log::redact(Private { validUtf8(line) }));
    }
    ::close(fd); // an unterminated last line of the error stream is dropped
}

void waitForExit(std::shared_ptr<StdioTransport::Shared> shared)
{
    nameThread("sorvik-wait");
    siginfo_t info {};
    // Wait without reaping, then reap under the lock: the terminate check never signals a reused pid.
    while (::waitid(P_PID, static_cast<id_t>(shared->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
    // The reaping and the flag change under one lock, so the timer thread sees either an unreaped
    // child or reaped set.
    std::unique_lock lock(shared->mutex);
    int status = 0;
    ::waitpid(shared->pid, &status, 0);
    shared->reaped = true;
    if (WIFSIGNALED(status))
        shared->exit = std::make_pair(WTERMSIG(status), true);
    else
        shared->exit = std::make_pair(WEXITSTATUS(status), false);
    // Lets the waiting timer thread finish without sending a signal.
    shared->wake.notify_all();
    shared->finishLocked(lock);
}

// Writes what send() could not; closes the engine's input when stopping.
void writeInput(std::shared_ptr<StdioTransport::Shared> shared)
{
    nameThread("sorvik-in");
    // Held through the loop except while waiting and polling, so send() never writes between two
    // parts of a queued line.
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->closing || !shared->queue.empty(); });
        if (shared->closing)
            break;
        const std::string &front = shared->queue.front();
        const ssize_t n =
            ::write(shared->inputFd, front.data() + shared->queueOffset, front.size() - shared->queueOffset);
        if (n >= 0) {
            shared->queueOffset += static_cast<std::size_t>(n);
            // A partial write leaves the line at the front, and the next round continues at the
            // new offset.
            if (shared->queueOffset == front.size()) {
                shared->queue.pop_front();
                shared->queueOffset = 0;
            }
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            // The engine has gone; the end of its output fails whatever waits.
            shared->queue.clear();
            shared->queueOffset = 0;
            // Goes back to waiting and does not leave, because this thread closes the input only
            // when asked to stop.
            continue;
        }
        // Waits for room in the pipe or for the stop signal, with the mutex released so that
        // send() can go on queueing.
        std::array<pollfd, 2> fds { { { shared->inputFd, POLLOUT, 0 }, { shared->wakeFd, POLLIN, 0 } } };
        lock.unlock();
        ::poll(fds.data(), fds.size(), -1);
        std::uint64_t drained;
        // Resets the counter. The descriptor is non-blocking, so this returns at once when the
        // pipe was what woke us.
        [[maybe_unused]] const auto r = ::read(shared->wakeFd, &drained, sizeof drained);
        lock.lock();
    }
    ::close(shared->inputFd);
    // Closing gives the engine the end of its input, and -1 makes a later send() report that it is
    // not running. Lines still queued are dropped.
    shared->inputFd = -1;
    shared->queue.clear();
}

} // namespace

} // namespace sorvik
