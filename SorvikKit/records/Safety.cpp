/*
 * Maps Safety to and from the engine's words through one shared name table, so parsing, printing
 * and strict JSON decoding accept and give the same three spellings.
 */
#include "SorvikKit/records/Safety.h"

namespace sorvik {

namespace {

constexpr std::array<json::EnumName<Safety>, 3> kSafetyNames { {
    { "safe", Safety::safe },
    { "review", Safety::review },
    { "keep", Safety::keep },
} };

} // namespace

std::optional<Safety> safetyFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kSafetyNames);
}

std::string_view rawValue(Safety safety)
{
    return json::enumRaw(safety, kSafetyNames);
}

void fromJson(const json::Json &j, Safety &out)
{
    out = json::strictEnum(j, kSafetyNames);
}

} // namespace sorvik
