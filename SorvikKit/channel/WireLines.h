#pragma once
// The two lines the app writes to the engine (a request and a cancel), and the schema version it accepts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

// The only schema version a final line may carry; a line without one is accepted too.
inline constexpr int kSchemaVersion = 5;

inline bool acceptsSchema(std::optional<int> version)
{
    return !version || *version == kSchemaVersion;
}

// {"id":<id>,"args":[...]} compact, slashes escaped. Fails (none) when an argument is not valid UTF-8.
std::optional<std::string> requestLine(std::uint64_t id, const std::vector<std::string> &args);
// {"id":<id>,"cancel":<target>} compact.
std::string cancelLine(std::uint64_t id, std::uint64_t target);

} // namespace sorvik
