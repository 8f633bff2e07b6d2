#pragma once
// A run of a paragraph's text: plain, or inline code that stood between backticks.

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct InlineSpan
{
    std::string text;
    bool isCode = false;

    // An unmatched last backtick stays in the text; empty runs are left out.
    static std::vector<InlineSpan> parse(std::string_view text);

    bool operator==(const InlineSpan &) const = default;
};

} // namespace sorvik
