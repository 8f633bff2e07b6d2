#pragma once
// Cuts a byte stream into lines at line feeds. Remembers how far it has searched, so a long line that
// spans many chunks is searched once. A carriage return is an ordinary byte.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class LineSplitter
{
public:
    // No engine line is legitimately this long; a longer one means the engine has lost its way.
    static constexpr std::size_t kMaxLineBytes = std::size_t(256) << 20;

    explicit LineSplitter(std::size_t maxLineBytes = kMaxLineBytes)
        : m_maxLineBytes(maxLineBytes)
    { }

    // The lines the chunk completed, in order. After an over-long line nothing more is returned.
    std::vector<std::string> append(const char *data, std::size_t size);
    std::vector<std::string> append(const std::string &chunk) { return append(chunk.data(), chunk.size()); }
    // The unterminated rest, if any; empties the splitter.
    std::optional<std::string> finish();

    // True once a line grew past the limit without a line feed.
    bool overflowed() const { return m_overflowed; }

private:
    std::string m_pending;
    std::size_t m_scanned = 0;
    std::size_t m_maxLineBytes;
    bool m_overflowed = false;
};

} // namespace sorvik
