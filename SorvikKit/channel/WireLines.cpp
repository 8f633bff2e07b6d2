#include "SorvikKit/channel/WireLines.h"

#include <nlohmann/json.hpp>

namespace sorvik {

namespace {

// The engine reads either form; we write "\/" as our lines always have, so captures compare byte for byte.
// Outside strings our lines hold only digits, keys and punctuation, so every '/' is inside a string.
std::string escapeSlashes(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '/')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::optional<std::string> requestLine(std::uint64_t id, const std::vector<std::string> &args)
{
    std::string line = "{\"id\":" + std::to_string(id) + ",\"args\":";
    try {
        line += escapeSlashes(nlohmann::json(args).dump());
    } catch (const nlohmann::json::type_error &) {
        return std::nullopt; // invalid UTF-8 in an argument
    }
    line += '}';
    return line;
}

std::string cancelLine(std::uint64_t id, std::uint64_t target)
{
    return "{\"id\":" + std::to_string(id) + ",\"cancel\":" + std::to_string(target) + "}";
}

} // namespace sorvik
