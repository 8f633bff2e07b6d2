#include "shared/ipc/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace sorvik {
namespace {

constexpr std::size_t kChunk = 65536;

} // namespace

std::optional<std::string> LineReader::readLine(std::optional<Deadline> deadline)
{
    for (;;) {
        const auto feed = m_buffer.find('\n', m_scanned);
        if (feed != std::string::npos)
            return feed > m_limit ? refuse() : std::optional(takeLine(feed));
        m_scanned = m_buffer.size();
        if (m_buffer.size() > m_limit)
            return refuse();
        if (deadline && !waitReadable(*deadline))
            return std::nullopt;
        // Up to one byte past the limit: enough to tell a line that is too long, and no more.
        const std::size_t held = m_buffer.size();
        const std::size_t room = std::min(kChunk, m_limit + 1 - held);
        // Grown by doubling as usual, but never past what the longest line can need.
        if (held + room > m_buffer.capacity())
            m_buffer.reserve(std::min(std::max(held + room, 2 * m_buffer.capacity()), m_limit + 1));
        m_buffer.resize(held + room);
        const ssize_t n = ::read(m_socket, m_buffer.data() + held, room);
        m_buffer.resize(held + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return refuse();
    }
}

std::string LineReader::takeLine(std::size_t feed)
{
    std::string line = m_buffer.substr(0, feed);
    m_buffer.erase(0, feed + 1);
    m_scanned = 0;
    // A long line's room is not kept for the short lines that usually follow.
    if (m_buffer.capacity() > 2 * kChunk)
        m_buffer.shrink_to_fit();
    return line;
}

std::nullopt_t LineReader::refuse()
{
    std::string().swap(m_buffer);
    m_scanned = 0;
    return std::nullopt;
}

bool LineReader::waitReadable(Deadline deadline) const
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry { m_socket, POLLIN, 0 };
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace sorvik
