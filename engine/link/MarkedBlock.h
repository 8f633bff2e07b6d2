#pragma once
// A block of lines that the engine owns inside a file that the user owns (a shell profile, an agent's
// instructions file): found by its exact begin and end marker lines, added or removed without touching
// any other byte of the file.

#include <optional>
#include <string>
#include <string_view>

namespace sorvik::engine {

struct MarkedBlock
{
    std::string begin; // the begin marker line, without line feed
    std::string end;   // the end marker line, without line feed

    // The lines between the markers of the first complete block; none when there is no complete block.
    std::optional<std::string> bodyIn(std::string_view text) const;
    // text with the block (markers and body) appended; the caller checks bodyIn first.
    std::string appendTo(std::string_view text, std::string_view body) const;
    // text without the first complete block; none when there is none.
    std::optional<std::string> removeFrom(std::string_view text) const;
};

} // namespace sorvik::engine
