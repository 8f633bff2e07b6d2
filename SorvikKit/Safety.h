#pragma once
// The engine's verdict on a cleanable item. Strict: an unknown verdict fails the whole answer.

#include "shared/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class Safety { safe, review, keep };

inline constexpr std::array<json::EnumName<Safety>, 3> kSafetyNames { {
    { "safe", Safety::safe },
    { "review", Safety::review },
    { "keep", Safety::keep },
} };

inline std::optional<Safety> safetyFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kSafetyNames);
}

inline std::string_view rawValue(Safety safety)
{
    return json::enumRaw(safety, kSafetyNames);
}

inline void fromJson(const json::Json &j, Safety &out)
{
    out = json::strictEnum(j, kSafetyNames);
}

} // namespace sorvik
