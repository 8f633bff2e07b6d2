#pragma once
// Reads newline-terminated lines from a socket, one 64 KiB chunk at a time, giving up on a line that
// grows past a limit or a deadline that passes. Used by one thread at a time.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace sorvik {

class LineReader
{
public:
    using Deadline = std::chrono::steady_clock::time_point;

    LineReader(int socket, std::size_t limit)
        : m_socket(socket)
        , m_limit(limit)
    { }

    // The next line without its line feed; none at the end of input (unterminated bytes are dropped), on
    // a read error, when more than the limit is buffered without a line feed, or when the deadline passes
    // before the line is complete. The limit is tested between reads, so a returned line can pass it by
    // less than one chunk.
    std::optional<std::string> readLine(std::optional<Deadline> deadline = std::nullopt);

    int socket() const { return m_socket; }

private:
    // Waits for input until the deadline; false when it passed or polling failed.
    bool waitReadable(Deadline deadline) const;

    int m_socket;
    std::size_t m_limit;
    std::string m_buffer;
    // Where the search for a line feed resumes, so a long line is not rescanned after every chunk.
    std::size_t m_scanned = 0;
};

} // namespace sorvik
