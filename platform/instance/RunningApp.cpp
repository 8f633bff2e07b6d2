/*
 * Hands links to the running app over its Unix socket with plain blocking steps under one
 * deadline. handOver first connects, which also checks that the peer belongs to the same user, and
 * deliverOn then writes one encoded line and reads one answer line. The two send functions differ
 * only in whether an absent listener is waited for, while isListening stops after connecting. The
 * sockets are non-blocking, so the waits are explicit polls and sleeps measured against the
 * deadline.
 */
#include "platform/instance/RunningApp.h"

#include "platform/instance/AppMessage.h"
#include "shared/ipc/UnixSocket.h"

#include <cerrno>
#include <poll.h>
#include <thread>

namespace sorvik::platform {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Absent may be tried again while a listener is awaited, but Foreign ends the attempt; it also
// covers a socket that cannot be created and a queue still full at the deadline.
enum class Connection { Ours, Absent, Foreign };

// Plain sockets, no event loop: a second launch hands its links over before it has an application object.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd ready { fd, events, 0 };
        // Rounding up makes 0.4 ms left a 1 ms wait instead of a spin with zero. Clamping at zero
        // matters because poll takes a negative time-out as endless.
        const int n = ::poll(&ready, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0 && (ready.revents & events);
    }
}

// Connected to our own user's app, or left unconnected. An app whose queue of callers is full is tried
// again until the deadline.
Connection connectToOurApp(UnixSocket &socket, const std::string &socketPath, Clock::time_point deadline)
{
    const auto address = UnixSocket::address(socketPath);
    if (!address)
        return Connection::Absent;
    for (;;) {
        socket = UnixSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket.isValid())
            return Connection::Foreign;
        if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) == 0)
            break;
        const int error = errno;
        socket.reset();
        // No socket file, or a file that nobody listens on, both mean that no app is there.
        if (error == ENOENT || error == ECONNREFUSED)
            return Connection::Absent;
        if (error == EINTR)
            continue;
        if (error != EAGAIN || Clock::now() >= deadline)
            return Connection::Foreign;
        std::this_thread::sleep_for(10ms);
    }
    if (socket.peerIsSameUser())
        return Connection::Ours;
    socket.reset();
    return Connection::Foreign;
}

// The line out, then the app's one-line answer: "ok" when it took the links.
RunningApp::Delivery deliverOn(const UnixSocket &socket, const QStringList &urls, Clock::time_point deadline)
{
    using Delivery = RunningApp::Delivery;
    const QByteArray line = AppMessage::encode(urls);
    std::string_view rest(line.constData(), static_cast<std::size_t>(line.size()));
    while (!rest.empty()) {
        // MSG_NOSIGNAL turns a peer that has hung up into an error return; otherwise SIGPIPE could
        // end the whole program.
        const ssize_t n = ::send(socket.fd(), rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n > 0)
            rest.remove_prefix(static_cast<std::size_t>(n));
        else if (!(n < 0 && (errno == EINTR || (errno == EAGAIN && waitFor(socket.fd(), POLLOUT, deadline)))))
            return Delivery::Refused;
    }
    std::string answer;
    char buffer[16];
    while (answer.size() < sizeof buffer && answer.find('\n') == std::string::npos) {
        // The size shrinks by what has already arrived, so the answer never grows past 16 bytes,
        // even from a peer that sends no newline.
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer - answer.size(), 0);
        if (n > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
        else if (!(n < 0 && (errno == EINTR || (errno == EAGAIN && waitFor(socket.fd(), POLLIN, deadline)))))
            break;
    }
    // Without a newline, find gives npos, and npos + 1 wraps to 0, so the compared text is empty
    // and a cut-off "ok" counts as refused.
    return answer.substr(0, answer.find('\n') + 1) == "ok\n" ? Delivery::Delivered : Delivery::Refused;
}

RunningApp::Delivery handOver(const std::string &socketPath, const QStringList &urls, std::chrono::milliseconds limit,
                              bool waitForListener)
{
    // Connecting, sending and the answer share this limit: with 5 s, a connection made after 2 s
    // leaves 3 s for the rest.
    const auto deadline = Clock::now() + limit;
    UnixSocket socket;
    for (;;) {
        const auto connection = connectToOurApp(socket, socketPath, deadline);
        if (connection == Connection::Ours)
            break;
        if (connection == Connection::Foreign)
            return RunningApp::Delivery::Refused;
        if (!waitForListener || Clock::now() >= deadline)
            return RunningApp::Delivery::NotRunning;
        std::this_thread::sleep_for(50ms); // the app may hold its lock but not listen yet
    }
    return deliverOn(socket, urls, deadline);
}

} // namespace

bool RunningApp::isListening(const std::string &socketPath)
{
    UnixSocket socket;
    // The socket closes on return without sending a line; SingleInstance drops such a caller when
    // it disconnects.
    return connectToOurApp(socket, socketPath, Clock::now() + 1s) == Connection::Ours;
}

RunningApp::Delivery RunningApp::send(const std::string &socketPath, const QStringList &urls,
                                      std::chrono::milliseconds limit)
{
    return handOver(socketPath, urls, limit, true);
}

RunningApp::Delivery RunningApp::sendIfListening(const std::string &socketPath, const QStringList &urls,
                                                 std::chrono::milliseconds limit)
{
    return handOver(socketPath, urls, limit, false);
}

} // namespace sorvik::platform
