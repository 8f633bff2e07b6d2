#include "engine/link/MarkedBlock.h"

namespace sorvik::engine {
namespace {

struct Span
{
    std::size_t start;     // first byte of the begin marker line
    std::size_t bodyStart; // first byte after the begin marker's line feed
    std::size_t bodyEnd;   // first byte of the end marker line
    std::size_t stop;      // first byte after the end marker line (and its line feed)
};

// Offset of a line that equals line exactly, at or after from; npos when none.
std::size_t findLine(std::string_view text, std::string_view line, std::size_t from)
{
    std::size_t pos = from;
    while (pos <= text.size()) {
        const std::size_t eol = text.find('\n', pos);
        const std::size_t lineEnd = eol == std::string_view::npos ? text.size() : eol;
        if (text.substr(pos, lineEnd - pos) == line)
            return pos;
        if (eol == std::string_view::npos)
            break;
        pos = eol + 1;
    }
    return std::string_view::npos;
}

std::optional<Span> locate(std::string_view text, const MarkedBlock &block)
{
    const std::size_t start = findLine(text, block.begin, 0);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t bodyStart = start + block.begin.size() + 1;
    if (bodyStart > text.size())
        return std::nullopt;
    const std::size_t bodyEnd = findLine(text, block.end, bodyStart);
    if (bodyEnd == std::string_view::npos)
        return std::nullopt;
    std::size_t stop = bodyEnd + block.end.size();
    if (stop < text.size() && text[stop] == '\n')
        ++stop;
    return Span{start, bodyStart, bodyEnd, stop};
}

} // namespace

std::optional<std::string> MarkedBlock::bodyIn(std::string_view text) const
{
    const auto span = locate(text, *this);
    if (!span)
        return std::nullopt;
    return std::string(text.substr(span->bodyStart, span->bodyEnd - span->bodyStart));
}

std::string MarkedBlock::appendTo(std::string_view text, std::string_view body) const
{
    std::string out(text);
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    if (!out.empty())
        out += '\n';
    out.append(begin).append("\n").append(body);
    if (!body.empty() && body.back() != '\n')
        out += '\n';
    out.append(end).append("\n");
    return out;
}

std::optional<std::string> MarkedBlock::removeFrom(std::string_view text) const
{
    const auto span = locate(text, *this);
    if (!span)
        return std::nullopt;
    std::string out(text.substr(0, span->start));
    // The blank line appendTo put before the block goes with it.
    if (out.size() >= 2 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
        out.pop_back();
    out.append(text.substr(span->stop));
    return out;
}

} // namespace sorvik::engine
