#include "SorvikKit/records/Safety.h"

namespace sorvik {

namespace {

constexpr std::array<json::EnumName<Safety>, 3> kNames { {
    { "safe", Safety::safe },
    { "review", Safety::review },
    { "keep", Safety::keep },
} };

} // namespace

std::optional<Safety> safetyFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kNames);
}

std::string_view rawValue(Safety safety)
{
    return json::enumRaw(safety, kNames);
}

void fromJson(const json::Json &j, Safety &out)
{
    out = json::strictEnum(j, kNames);
}

} // namespace sorvik
