#include "shared/ipc/LineReader.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace sorvik {
namespace {

constexpr std::size_t kChunk = 65536;

} // namespace

std::optional<std::string> LineReader::readLine(std::optional<Deadline> deadline)
{
    std::vector<char> chunk(kChunk);
    for (;;) {
        const auto feed = m_buffer.find('\n', m_scanned);
        if (feed != std::string::npos) {
            std::string line = m_buffer.substr(0, feed);
            m_buffer.erase(0, feed + 1);
            m_scanned = 0;
            return line;
        }
        m_scanned = m_buffer.size();
        if (m_buffer.size() > m_limit)
            return std::nullopt;
        if (deadline && !waitReadable(*deadline))
            return std::nullopt;
        const ssize_t n = ::read(m_socket, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_buffer.clear();
            m_scanned = 0;
            return std::nullopt;
        }
        m_buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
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
