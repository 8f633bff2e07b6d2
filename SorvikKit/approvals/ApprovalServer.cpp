#include "SorvikKit/approvals/ApprovalServer.h"

#include "shared/approvals/ApprovalSocketPath.h"
#include "shared/core/FreeMemory.h"
#include "shared/ipc/UserTempDir.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sorvik {

// Connections still owing their first line, shared with their reader threads, which can outlive stop().
struct ApprovalServer::Waiting
{
    std::mutex mutex;
    std::condition_variable drained;
    std::set<int> fds;
    bool stopped = false;
    std::shared_ptr<Handler> handler;
    std::shared_ptr<ApprovalWatchers> watchers;
};

std::optional<std::string> ApprovalServer::dataDirectory(const Environment &environment)
{
    return ApprovalSocketPath::dataDirectory(environment);
}

std::optional<std::string> ApprovalServer::temporaryDirectory(const Environment &environment)
{
    return UserTempDir::find(environment, ::geteuid());
}

std::optional<std::string> ApprovalServer::socketPath(const std::string &dataDirectory, const Environment &environment)
{
    return ApprovalSocketPath::socketPath(dataDirectory, environment);
}

bool ApprovalServer::isListening(const std::string &path)
{
    return UnixSocket::connectTo(path).isValid();
}

ApprovalServer::ApprovalServer(std::string path, Executor &handlerExecutor, Options options)
    : m_path(std::move(path))
    , m_executor(handlerExecutor)
    , m_options(options)
    , m_waiting(std::make_shared<Waiting>())
    , m_watchers(std::make_shared<ApprovalWatchers>())
{
    m_waiting->watchers = m_watchers;
}

ApprovalServer::~ApprovalServer()
{
    stop();
    std::unique_lock lock(m_waiting->mutex);
    m_waiting->drained.wait(lock, [&] { return m_waiting->fds.empty(); });
}

bool ApprovalServer::start(Handler handler)
{
    std::lock_guard lifecycle(m_lifecycle);
    {
        std::lock_guard lock(m_lock);
        if (m_started || m_stopped)
            return false;
        m_started = true;
    }
    if (!UnixSocket::address(m_path) || isListening(m_path))
        return false;
    m_waiting->handler = std::make_shared<Handler>(std::move(handler));
    // A line is read into a buffer that doubles up to the limit. The allocator maps blocks of 128 KiB and
    // more on their own, but raises that threshold as such blocks are freed, after which they come from
    // per-thread heaps that keep the memory when freed. A fixed threshold keeps each large block in a
    // mapping of its own, given back the moment the connection that read it lets go of it.
    mapBlocksApartFrom(128 * 1024);
    return bindAndListen();
}

bool ApprovalServer::bindAndListen()
{
    // Whatever is left at the path belongs to an earlier run that nobody answers on any more.
    ::unlink(m_path.c_str());
    UnixSocket socket = UnixSocket::stream();
    if (!socket.isValid())
        return false;
    const auto addr = UnixSocket::address(m_path);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr) != 0)
        return false;
    struct stat st = {};
    if (::chmod(m_path.c_str(), 0600) != 0 || ::lstat(m_path.c_str(), &st) != 0 || ::listen(socket.fd(), 8) != 0)
        return false;
    // A connection that poll saw may be gone by the time accept runs; then accept must not block.
    if (::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) | O_NONBLOCK) != 0)
        return false;

    std::promise<void> running;
    {
        std::lock_guard lock(m_lock);
        m_fileDevice = st.st_dev;
        m_fileInode = st.st_ino;
        m_listener = socket.release();
        m_acceptThread = std::thread(&ApprovalServer::acceptLoop, this, m_listener, &running);
    }
    // Whatever the new thread does as it starts is over before the caller goes on.
    running.get_future().wait();
    return true;
}

bool ApprovalServer::isRunning() const
{
    std::lock_guard lock(m_lock);
    return m_listener >= 0;
}

void ApprovalServer::stop()
{
    std::lock_guard lifecycle(m_lifecycle);
    int listener;
    std::thread acceptThread;
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        listener = m_listener;
        m_listener = -1;
        acceptThread = std::move(m_acceptThread);
    }
    if (listener < 0)
        return;
    // Shutting the listener down wakes the blocked accept; closing comes after the thread is gone so the
    // descriptor number cannot be reused under it.
    ::shutdown(listener, SHUT_RDWR);
    if (acceptThread.joinable())
        acceptThread.join();
    ::close(listener);

    struct stat st = {};
    if (::lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_fileDevice && st.st_ino == m_fileInode)
        ::unlink(m_path.c_str());

    {
        std::lock_guard lock(m_waiting->mutex);
        m_waiting->stopped = true;
        for (const int fd : m_waiting->fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_watchers->stop();
}

void ApprovalServer::acceptLoop(int listener, std::promise<void> *running)
{
    pthread_setname_np(pthread_self(), "sorvik-approve");
    running->set_value();
    for (;;) {
        // Waiting in poll rather than in accept: a blocked accept holds the process's lowest free
        // descriptor for the next connection all along, so the rest of the app would run out one early
        // and the last descriptor would go to whoever connects here.
        pollfd entry { listener, POLLIN, 0 };
        if (::poll(&entry, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (entry.revents & (POLLHUP | POLLERR | POLLNVAL))
            return; // stop() shut the listener down
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN)
            continue;
        // Out of descriptors or memory for the moment: the listener is still good, so try again
        // shortly rather than stop answering for the rest of the run.
        if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && isRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        return;
    }
}

void ApprovalServer::admit(int fd)
{
    UnixSocket socket(fd);
    // Another user's process must not learn what we delete, let alone answer for us.
    if (!socket.peerIsSameUser())
        return;
    {
        std::lock_guard lock(m_waiting->mutex);
        if (m_waiting->stopped || m_waiting->fds.size() >= m_options.maxWaiting)
            return;
        m_waiting->fds.insert(fd);
    }
    try {
        std::thread(&ApprovalServer::readFirstLine, m_waiting, fd, std::ref(m_executor), m_options).detach();
        socket.release();
    } catch (const std::system_error &) {
        // No thread to wait with: turn the engine away like any connection over the limit.
        std::lock_guard lock(m_waiting->mutex);
        m_waiting->fds.erase(fd);
    }
}

void ApprovalServer::readFirstLine(std::shared_ptr<Waiting> waiting, int fd, Executor &executor, Options options)
{
    pthread_setname_np(pthread_self(), "sorvik-ask-wait");
    UnixSocket socket(fd);
    const auto deadline = std::chrono::steady_clock::now() + options.firstLineTimeout;
    auto connection = ApprovalConnection::open(socket, deadline, options.lineLimit, waiting->watchers);

    {
        std::lock_guard lock(waiting->mutex);
        // Leaving the set before the descriptor can be closed keeps stop() from shutting down a reused number.
        waiting->fds.erase(fd);
        if (connection && !waiting->stopped)
            executor.post([handler = waiting->handler, connection] { (*handler)(connection); });
        waiting->drained.notify_all();
    }
    // The line was read into this thread's memory and has been freed; the allocator keeps freed memory for
    // later unless asked, and one long line from each of the waiting engines adds up to hundreds of MB.
    giveBackFreeMemory();
}

} // namespace sorvik
