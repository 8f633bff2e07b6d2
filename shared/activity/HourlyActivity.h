#pragma once
// Bytes the whole startup disk read and wrote per clock hour, for the 168 most recent hours with a
// reading, as the monitor keeps them in "hourly-activity.json". Counted like the daily record, with
// hours for days and a trim by count.

#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/CounterSample.h"
#include "shared/activity/DailyActivity.h"
#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct HourlyActivity
{
    using SystemTime = std::chrono::system_clock::time_point;

    static constexpr std::int64_t currentSchema = 1;
    static constexpr std::size_t keptHours = 168;

    struct Hour
    {
        std::string hour; // "2025-03-05T14" in the user's calendar
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        bool operator==(const Hour &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::optional<SystemTime> updatedAt;
    std::optional<SystemTime> boot;
    std::optional<DailyActivity::Counters> last;
    std::vector<Hour> hours; // ascending by hour

    static std::string hourKey(SystemTime date, const ActivityCalendar &calendar) { return calendar.hourKey(date); }

    void record(const CounterSample &sample, SystemTime boot, const ActivityCalendar &calendar);

    bool operator==(const HourlyActivity &) const = default;
};

void fromJson(const json::Json &j, HourlyActivity::Hour &out);
void fromJson(const json::Json &j, HourlyActivity &out);
nlohmann::ordered_json toJson(const HourlyActivity &activity);

} // namespace sorvik
