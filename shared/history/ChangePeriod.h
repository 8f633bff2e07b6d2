#pragma once
// The periods of the used-space history's changes, with how old a history may be for a change of
// that period to still count.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class ChangePeriod { hour, day, week, month };

namespace changeperiod {

inline constexpr std::array<ChangePeriod, 4> allCases { ChangePeriod::hour, ChangePeriod::day, ChangePeriod::week,
                                                        ChangePeriod::month };
inline constexpr std::array<json::EnumName<ChangePeriod>, 4> kNames { { { "hour", ChangePeriod::hour },
                                                                        { "day", ChangePeriod::day },
                                                                        { "week", ChangePeriod::week },
                                                                        { "month", ChangePeriod::month } } };

inline std::optional<ChangePeriod> fromText(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}

inline std::string_view text(ChangePeriod p)
{
    return json::enumRaw(p, kNames);
}

// Seconds; an age equal to it still counts, and so does a negative age.
inline double tolerance(ChangePeriod p)
{
    switch (p) {
    case ChangePeriod::hour:
        return 2100;
    case ChangePeriod::day:
        return 10800;
    case ChangePeriod::week:
        return 86400;
    case ChangePeriod::month:
        return 259200;
    }
    return 0;
}

inline std::string_view phrase(ChangePeriod p)
{
    switch (p) {
    case ChangePeriod::hour:
        return "in 1 hour";
    case ChangePeriod::day:
        return "in 24 hours";
    case ChangePeriod::week:
        return "in 7 days";
    case ChangePeriod::month:
        return "in 30 days";
    }
    return {};
}

} // namespace changeperiod

inline void fromJson(const json::Json &j, ChangePeriod &out)
{
    out = json::strictEnum(j, changeperiod::kNames);
}

} // namespace sorvik
