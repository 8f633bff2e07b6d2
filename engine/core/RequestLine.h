#pragma once
// One request line of `serve`, read without building a document: only the id, the arguments and the
// target of a cancel are kept, nesting is bounded and so is the number of arguments, so a hostile or
// broken line costs little more memory than its own text and never deep recursion.

#include "engine/core/Answer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

struct RequestLine
{
    static constexpr std::size_t kMaxDepth = 16;
    static constexpr std::size_t kMaxArgs = std::size_t(1) << 18;

    // A plain value (number, string, boolean); none when the line has no id or one that is not plain.
    std::optional<Json> id;
    // The arguments when they are an array of strings within the limits.
    std::optional<std::vector<std::string>> args;
    bool hasArgs = false;
    std::optional<Json> cancel;
    // False when the text is not one JSON object within the limits; id may still be set when it came
    // before the point where the line went wrong.
    bool complete = false;

    static RequestLine parse(std::string_view text);
};

} // namespace sorvik::engine
