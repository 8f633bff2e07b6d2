/*
 * Carries one approval conversation over a local socket: connect, send the ask, read the answer,
 * report the outcome, then end the sending side and wait for the peer to close.
 */
#include "shared/approvals/ApprovalClient.h"

#include "shared/approvals/ApprovalMessage.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace sorvik {

std::optional<ApprovalClient> ApprovalClient::connect(std::string_view path)
{
    UnixSocket socket = UnixSocket::connectTo(path);
    // Only an application of our own user may see what we are about to delete.
    if (!socket.isValid() || !socket.peerIsSameUser())
        return std::nullopt;
    return ApprovalClient(std::move(socket));
}

bool ApprovalClient::ask(const ApprovalRequest &request)
{
    return send(ApprovalMessage::askLine(request));
}

std::optional<ApprovalAnswer> ApprovalClient::readAnswer(std::optional<Deadline> deadline)
{
    const auto line = readLine(deadline);
    if (!line)
        return std::nullopt;
    return ApprovalAnswer::fromLine(*line);
}

bool ApprovalClient::done(const ApprovalOutcome &outcome)
{
    return send(ApprovalMessage::doneLine(outcome));
}

// Shuts down the sending direction only, so waitForEnd can still read afterwards.
void ApprovalClient::finish()
{
    ::shutdown(m_socket.fd(), SHUT_WR);
}

bool ApprovalClient::waitForEnd(Deadline deadline)
{
    char chunk[4096];
    for (;;) {
        // Rounding up keeps a remainder below one millisecond from becoming a zero timeout that
        // ends the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry { m_socket.fd(), POLLIN, 0 };
        // A past deadline becomes 0, because a negative timeout would make poll wait for ever.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000)));
        if (ready < 0 && errno == EINTR)
            continue;
        // A capped wait that runs out is not the deadline: with 90 seconds left, poll returns
        // after 60 and the loop goes on with about 30.
        if (ready == 0 && left.count() > 60'000)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(m_socket.fd(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A reset counts as the end too: the application hung up on unread input.
        if (n <= 0)
            return true;
    }
}

} // namespace sorvik
