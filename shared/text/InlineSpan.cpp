/*
 * Splits at every backtick, so pieces at odd indexes are code: "a `b` c" gives three, the middle
 * one code.
 */
#include "shared/text/InlineSpan.h"

namespace sorvik {

std::vector<InlineSpan> InlineSpan::parse(std::string_view text)
{
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == '`')
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    // An even count means a backtick without a partner: "a`b" is joined again as plain text.
    if (pieces.size() % 2 == 0) {
        std::string last = std::move(pieces.back());
        pieces.pop_back();
        pieces.back() += '`' + last;
    }
    std::vector<InlineSpan> spans;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].empty())
            spans.push_back({ std::move(pieces[i]), i % 2 == 1 });
    }
    return spans;
}

} // namespace sorvik
