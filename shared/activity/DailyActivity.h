#pragma once
// Bytes the whole startup disk read and wrote per calendar day, for today and the 34 days before,
// as the monitor keeps them in "daily-activity.json". The last reading and its boot time are kept
// too, so a restarted monitor goes on counting without losing or double-counting bytes.

#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/CounterSample.h"
#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct DailyActivity
{
    using SystemTime = std::chrono::system_clock::time_point;

    static constexpr std::int64_t currentSchema = 1;
    static constexpr int keptDays = 35;
    static constexpr std::chrono::seconds midnightGap { 180 };

    struct Counters
    {
        SystemTime date;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        bool operator==(const Counters &) const = default;
    };

    struct Day
    {
        std::string day; // "2025-03-05" in the user's calendar
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        bool operator==(const Day &) const = default;
    };

    struct Bar
    {
        SystemTime date; // start of the bar's day
        std::optional<std::uint64_t> written; // none before counting began
        bool isToday = false;
        bool operator==(const Bar &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::optional<SystemTime> updatedAt;
    std::optional<SystemTime> boot;
    std::optional<Counters> last;
    std::vector<Day> days; // ascending by day

    static std::string key(SystemTime date, const ActivityCalendar &calendar) { return calendar.dayKey(date); }

    void record(const CounterSample &sample, SystemTime boot, const ActivityCalendar &calendar);
    // The stored days plus what a newer reading of the same boot adds; the record is not changed.
    std::vector<Day> liveDays(const std::optional<CounterSample> &live, const std::optional<SystemTime> &boot,
                              const ActivityCalendar &calendar) const;

    static std::vector<Bar> bars(const std::vector<Day> &days, int count, SystemTime now,
                                 const ActivityCalendar &calendar);
    static std::optional<SystemTime> countingSince(const std::vector<Day> &days, const ActivityCalendar &calendar);

    bool operator==(const DailyActivity &) const = default;
};

void fromJson(const json::Json &j, DailyActivity::Counters &out);
void fromJson(const json::Json &j, DailyActivity::Day &out);
void fromJson(const json::Json &j, DailyActivity &out);
nlohmann::ordered_json toJson(const DailyActivity::Counters &counters);
nlohmann::ordered_json toJson(const DailyActivity &activity);

} // namespace sorvik
