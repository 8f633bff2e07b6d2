/*
 * Maps a range to its stored text and its display title by using the enum value as an array index,
 * and turns stored text back into a range by trying the cases in turn.
 */
#pragma once
// The time range of the reads-and-writes chart, kept in the app's preferences as its text.

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class ActivityRange { minute, hour, day, week, month };

namespace activityrange {

inline constexpr std::string_view defaultsKey = "DiskSorvikActivityRange";
// Kept in declaration order. A new case must also be added to raw and titles at the same position,
// or the lookups read a wrong entry or past the end.
inline constexpr std::array<ActivityRange, 5> allCases { ActivityRange::minute, ActivityRange::hour, ActivityRange::day,
                                                         ActivityRange::week, ActivityRange::month };

inline std::string_view rawValue(ActivityRange r)
{
    constexpr std::array<std::string_view, 5> raw { "minute", "hour", "day", "week", "month" };
    return raw[static_cast<std::size_t>(r)];
}

inline std::string_view title(ActivityRange r)
{
    constexpr std::array<std::string_view, 5> titles { "Minute", "Hour", "Day", "Week", "Month" };
    return titles[static_cast<std::size_t>(r)];
}

inline std::optional<ActivityRange> fromRaw(std::string_view text)
{
    for (auto r : allCases) {
        if (rawValue(r) == text)
            return r;
    }
    return std::nullopt;
}

} // namespace activityrange
} // namespace sorvik
