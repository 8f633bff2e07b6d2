#include "helper/HelperServer.h"

#include "shared/core/ProductVersion.h"
#include "shared/helper/HelperWire.h"
#include "shared/ipc/LineReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

namespace sorvik {
namespace {

using Clock = Activity::Clock;

// Places of all users together, so many accounts cannot start threads without end. A user who holds no
// place yet gets one all the same: other accounts filling every place never lock a user's app out.
constexpr std::size_t kMaxConnectionsOverall = 4 * PrivilegedHelper::maxConnections;

// How long the loop sleeps: until the idle exit, or a while when something counts.
int pollTimeout(std::optional<Clock::time_point> exitTime)
{
    if (!exitTime)
        return 60'000;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*exitTime - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

std::string forUser(uid_t uid)
{
    return " for user " + std::to_string(uid);
}

} // namespace

HelperServer::HelperServer(UnixSocket listening, HelperRequests &requests, const CallerCheck &callers,
                           Activity &activity, const Log &log)
    : m_listening(std::move(listening))
    , m_requests(requests)
    , m_callers(callers)
    , m_activity(activity)
    , m_log(log)
{ }

HelperServer::~HelperServer()
{
    closeAll();
}

int HelperServer::serve()
{
    while (!m_activity.exitIfIdle(Clock::now())) {
        m_connections.joinFinished();
        std::array<pollfd, 2> fds { { { m_listening.fd(), POLLIN, 0 }, { m_activity.changes(), POLLIN, 0 } } };
        if (::poll(fds.data(), fds.size(), pollTimeout(m_activity.exitTime())) < 0 && errno != EINTR) {
            m_log.error("the helper's socket can't be watched");
            return 1;
        }
        if (fds[1].revents != 0)
            m_activity.drainChanges();
        if (fds[0].revents != 0)
            accept();
    }
    closeAll();
    return 0;
}

void HelperServer::accept()
{
    UnixSocket socket(::accept4(m_listening.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!socket.isValid())
        return;
    m_connections.joinFinished();
    const auto credentials = socket.peer();
    if (!credentials || !hasPlaceFor(credentials->uid))
        return; // closed: enough of this user's callers are waiting already
    // Looked at now, while the process that connected is still what it was: one that execs the app
    // later stays refused, and a program that is not the app holds no place while it waits.
    auto admitted = m_callers.admit(socket);
    if (const auto *refusal = std::get_if<std::string>(&admitted)) {
        m_log.error("refused a caller: " + *refusal);
        return;
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = std::move(socket);
    connection->peer = std::get<CallerCheck::Peer>(admitted);
    m_connections.start(connection, [this, connection] {
        pthread_setname_np(pthread_self(), "helper-caller");
        serveConnection(*connection);
    });
}

bool HelperServer::hasPlaceFor(uid_t uid)
{
    std::size_t taken = 0;
    m_connections.forEach([&](const Connection &connection) {
        if (!connection.finished && connection.peer.uid == uid)
            ++taken;
    });
    if (taken == 0)
        return true;
    return m_connections.size() < kMaxConnectionsOverall &&
        taken < static_cast<std::size_t>(PrivilegedHelper::maxConnections);
}

void HelperServer::serveConnection(Connection &connection)
{
    LineReader reader(connection.socket.fd(), PrivilegedHelper::requestLineLimit);
    const auto firstLineBy =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(PrivilegedHelper::firstLineWait * 1000));
    bool counted = false;
    while (auto line = reader.readLine(counted ? std::nullopt : std::optional(firstLineBy))) {
        const std::string reply = answer(*line, connection, counted);
        if (reply.empty() || !connection.socket.sendAll(reply))
            break;
    }
    if (counted)
        m_activity.end(Clock::now());
    // Finished before the caller can notice, so a caller that connects again finds its place free.
    connection.finished = true;
    connection.socket.shutdownBoth();
}

// The reply to one request line; empty when the connection is to be closed instead.
std::string HelperServer::answer(const std::string &line, const Connection &connection, bool &counted)
{
    const auto request = HelperWire::parseRequest(line);
    if (!request) {
        m_log.error("a request that can't be read; the connection is closed");
        return {};
    }
    const auto checked = m_callers.check(connection.socket, connection.peer);
    if (const auto *refusal = std::get_if<std::string>(&checked)) {
        m_log.error("refused a caller: " + *refusal);
        return {};
    }
    if (!counted && !(counted = m_activity.begin()))
        return {};
    if (request->call == HelperWire::Request::Call::version)
        return HelperWire::versionReply(ProductVersion::text());
    return runTask(request->task, std::get<HelperRequests::Caller>(checked));
}

std::string HelperServer::runTask(const std::string &task, const HelperRequests::Caller &caller)
{
    const auto outcome = m_requests.run(task, caller);
    const std::string logged = PrivilegedHelper::loggableTaskText(task) + forUser(caller.uid);
    if (const auto *error = std::get_if<HelperError>(&outcome))
        m_log.error(logged + ": " + std::string(helpererror::rawValue(*error)));
    else if (std::holds_alternative<HelperRequests::Dismissed>(outcome))
        m_log.info(logged + ": the password dialog was dismissed");
    else
        m_log.info("ran " + logged);
    return HelperWire::outcomeReply(outcome);
}

void HelperServer::closeAll()
{
    // Only connections that never asked anything are left when the helper exits; they get no answer.
    m_connections.forEach([](Connection &connection) { connection.socket.shutdownBoth(); });
    m_connections.joinAll();
}

} // namespace sorvik
