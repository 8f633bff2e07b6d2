#include "SorvikKit/approvals/ApprovalConnection.h"

#include "shared/approvals/ApprovalMessage.h"
#include "shared/core/FreeMemory.h"

#include <pthread.h>

namespace sorvik {

ApprovalConnection::ApprovalConnection(UnixSocket socket, ApprovalRequest request, pid_t peerPID, LineReader reader,
                                       std::shared_ptr<ApprovalWatchers> watchers)
    : m_socket(std::move(socket))
    , m_request(std::move(request))
    , m_peerPID(peerPID)
    , m_reader(std::move(reader))
    , m_watchers(std::move(watchers))
{ }

ApprovalConnection::~ApprovalConnection()
{
    if (m_watcher.joinable()) {
        // The watcher holds a reference until it is done, so it can only be the one releasing us or be
        // finishing already.
        if (m_watcher.get_id() == std::this_thread::get_id())
            m_watcher.detach();
        else
            m_watcher.join();
    }
}

std::shared_ptr<ApprovalConnection> ApprovalConnection::open(UnixSocket &socket,
                                                             std::optional<LineReader::Deadline> firstLineDeadline,
                                                             std::size_t lineLimit,
                                                             std::shared_ptr<ApprovalWatchers> watchers)
{
    const auto peer = socket.peer();
    LineReader reader(socket.fd(), lineLimit);
    const auto line = reader.readLine(firstLineDeadline);
    if (!line)
        return nullptr;
    auto message = ApprovalMessage::fromLine(*line);
    if (!message || !message->ask())
        return nullptr;
    ApprovalRequest request = std::get<ApprovalRequest>(std::move(message->body));
    return std::shared_ptr<ApprovalConnection>(new ApprovalConnection(
        std::move(socket), std::move(request), peer ? peer->pid : 0, std::move(reader), std::move(watchers)));
}

void ApprovalConnection::readEvents(const EventHandler &handler)
{
    while (const auto line = m_reader.readLine()) {
        const auto message = ApprovalMessage::fromLine(*line);
        if (message && message->done())
            handler(Event::of(*message->done()));
    }
    handler(Event::ended());
}

void ApprovalConnection::watch(Executor &executor, EventHandler handler)
{
    auto self = shared_from_this();
    if (m_watchers && !m_watchers->enter(self)) {
        // The server has stopped: its executor may soon go, so no reader starts.
        close();
        executor.post([handler = std::move(handler)] { handler(Event::ended()); });
        return;
    }
    m_watcher = std::thread([self = std::move(self), &executor, handler = std::move(handler)]() mutable {
        pthread_setname_np(pthread_self(), "sorvik-ask-read");
        self->readEvents([&](const Event &event) { executor.post([handler, event] { handler(event); }); });
        auto watchers = self->m_watchers;
        // Released here, possibly as the last reference; the destructor then detaches this thread.
        self.reset();
        handler = nullptr;
        // Nothing of the server's may be touched after this: its stop() may return now.
        if (watchers)
            watchers->leave();
        // What the conversation held is freed by now, unless the panel still holds the request; either way
        // the allocator gives its free memory back instead of keeping it.
        giveBackFreeMemory();
    });
}

void ApprovalConnection::reply(std::string_view bytes)
{
    // Sent without m_lock: an engine that stops reading must not keep close() waiting, and close()
    // shutting the socket down is what ends a send stuck on it.
    std::lock_guard sending(m_sendLock);
    if (isClosed())
        return;
    m_socket.sendAll(bytes);
}

void ApprovalConnection::close()
{
    std::lock_guard lock(m_lock);
    if (m_isClosed)
        return;
    m_isClosed = true;
    // The descriptor stays open until the last reference goes, so a reader blocked on it sees the end of
    // input rather than a reused descriptor.
    m_socket.shutdownBoth();
}

bool ApprovalConnection::isClosed() const
{
    std::lock_guard lock(m_lock);
    return m_isClosed;
}

} // namespace sorvik
