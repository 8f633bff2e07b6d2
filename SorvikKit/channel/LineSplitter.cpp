/*
 * Buffers incoming bytes in m_pending and hands out a line for each line feed found, keeping the
 * unterminated tail for the next append() or for finish().
 */
#include "SorvikKit/channel/LineSplitter.h"

#include <cstring>

namespace sorvik {

std::vector<std::string> LineSplitter::append(const char *data, std::size_t size)
{
    std::vector<std::string> lines;
    if (m_overflowed)
        return lines;
    m_pending.append(data, size);

    std::size_t lineStart = 0;
    // Bytes before m_scanned hold no line feed. With "ab" pending, the chunk "c\nde" is searched
    // from 2, the hit at 3 yields "abc", and "de" stays with m_scanned 2.
    std::size_t searchFrom = m_scanned;
    while (searchFrom < m_pending.size()) {
        const void *hit = std::memchr(m_pending.data() + searchFrom, '\n', m_pending.size() - searchFrom);
        if (!hit)
            break;
        const auto newline = static_cast<std::size_t>(static_cast<const char *>(hit) - m_pending.data());
        lines.emplace_back(m_pending, lineStart, newline - lineStart);
        lineStart = newline + 1;
        searchFrom = lineStart;
    }
    if (lineStart > 0)
        m_pending.erase(0, lineStart);
    m_scanned = m_pending.size();

    // Only the unterminated tail is measured, and a tail of exactly the limit passes.
    if (m_pending.size() > m_maxLineBytes) {
        m_overflowed = true;
        m_pending.clear();
        m_pending.shrink_to_fit();
        m_scanned = 0;
    }
    return lines;
}

std::optional<std::string> LineSplitter::finish()
{
    std::optional<std::string> rest;
    if (!m_pending.empty() && !m_overflowed)
        rest = std::move(m_pending);
    m_pending.clear();
    m_scanned = 0;
    return rest;
}

} // namespace sorvik
