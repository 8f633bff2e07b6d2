#pragma once
// A number that makes up the whole of a text, as the kernel and the environment write them: "4242" is
// 4242, while " 4242", "42x" and "" are no number.

#include <charconv>
#include <optional>
#include <string_view>

namespace sorvik {

template<typename Number> std::optional<Number> wholeNumber(std::string_view text)
{
    Number value {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace sorvik
