/*
 * Ties each chart range to the lowercase word stored in settings and to the capitalised title
 * shown for it. write stores the word that kNames gives for a range, and read fetches the word
 * under the same key and looks it up in the same table, so the two stay inverse as long as both go
 * through kNames.
 */
#pragma once
// The time range of the app's reads-and-writes chart, kept as text in the app's settings.

#include "shared/core/JsonDecode.h"
#include "shared/settings/SettingsStore.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class ActivityRange { minute, hour, day, week, month };

namespace activityrange {

inline constexpr std::string_view defaultsKey = "DiskSorvikActivityRange";
inline constexpr std::array<ActivityRange, 5> allCases { ActivityRange::minute, ActivityRange::hour, ActivityRange::day,
                                                         ActivityRange::week, ActivityRange::month };
// Settings hold these words, so renaming one makes a choice stored under the old word read back as
// the hour.
inline constexpr std::array<json::EnumName<ActivityRange>, 5> kNames { { { "minute", ActivityRange::minute },
                                                                         { "hour", ActivityRange::hour },
                                                                         { "day", ActivityRange::day },
                                                                         { "week", ActivityRange::week },
                                                                         { "month", ActivityRange::month } } };
// title indexes this by the enum's numeric value, so the order must match the declaration of
// ActivityRange: week is 3 and gives "Week".
inline constexpr std::array<std::string_view, 5> kTitles { "Minute", "Hour", "Day", "Week", "Month" };

inline std::string_view rawValue(ActivityRange r)
{
    return json::enumRaw(r, kNames);
}
inline std::optional<ActivityRange> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}
inline std::string_view title(ActivityRange r)
{
    return kTitles[static_cast<std::size_t>(r)];
}

// The hour when nothing or an unknown text is stored.
inline ActivityRange read(const SettingsStore &store)
{
    const auto text = store.string(defaultsKey);
    return text ? fromRaw(*text).value_or(ActivityRange::hour) : ActivityRange::hour;
}
inline void write(ActivityRange range, SettingsStore &store)
{
    store.set(defaultsKey, std::string(rawValue(range)));
}

} // namespace activityrange
} // namespace sorvik
