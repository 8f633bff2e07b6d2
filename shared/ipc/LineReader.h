#pragma once
// Reads newline-terminated lines from a socket, at most 64 KiB at a time, giving up on a line that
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
    // a read error, when the line is longer than the limit, or when the deadline passes before the line
    // is complete. Never more than one byte past the limit is taken from the socket for a line, and what
    // a long line took is given back once it has been returned or refused.
    std::optional<std::string> readLine(std::optional<Deadline> deadline = std::nullopt);

    int socket() const { return m_socket; }

private:
    // Waits for input until the deadline; false when it passed or polling failed.
    bool waitReadable(Deadline deadline) const;
    std::string takeLine(std::size_t feed);
    std::nullopt_t refuse();

    int m_socket;
    std::size_t m_limit;
    std::string m_buffer;
    // Where the search for a line feed resumes, so a long line is not rescanned after every chunk.
    std::size_t m_scanned = 0;
};

} // namespace sorvik
