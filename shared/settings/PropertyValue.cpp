/*
 * Reads a typed value as text or as a flag, whatever type it was stored with. Each function tries
 * the variant's types in turn and ends with a fixed answer for raw bytes.
 */
#include "shared/settings/PropertyValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace sorvik {

std::optional<std::string> propertyText(const PropertyValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *flag = std::get_if<bool>(&value))
        return std::string(*flag ? "1" : "0");
    if (const auto *whole = std::get_if<std::int64_t>(&value))
        return std::to_string(*whole);
    if (const auto *real = std::get_if<double>(&value)) {
        char buffer[64];
        // to_chars gives the shortest text that reads back as the same double, with a point in any
        // locale. It adds no terminating zero, hence the end pointer.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, *real).ptr;
        return std::string(buffer, end);
    }
    return std::nullopt;
}

bool propertyFlag(const PropertyValue &value)
{
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto *whole = std::get_if<std::int64_t>(&value))
        return *whole != 0;
    if (const auto *real = std::get_if<double>(&value))
        return *real != 0;
    if (const auto *text = std::get_if<std::string>(&value)) {
        std::string lower(*text);
        // tolower is undefined for negative values, so the bytes pass as unsigned char.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == "true" || lower == "yes")
            return true;
        long long number = 0;
        auto [end, error] = std::from_chars(lower.data(), lower.data() + lower.size(), number);
        // The whole text must be a number: "12" is true, while "0", "1.5", "1x" and an overflowing
        // number are false.
        return error == std::errc() && end == lower.data() + lower.size() && number != 0;
    }
    return false;
}

} // namespace sorvik
