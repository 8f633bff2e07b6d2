#pragma once
// Which apps, tools and services read and wrote the disk on each day, at most 40 per day over the
// last 35 days, as the monitor keeps them in "app-activity.json".

#include "shared/activity/ActivityCalendar.h"
#include "shared/core/JsonDecode.h"
#include "shared/activity/ProcessGroup.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct AppActivity
{
    using SystemTime = std::chrono::system_clock::time_point;

    static constexpr std::int64_t currentSchema = 1;
    static constexpr int keptDays = 35;
    static constexpr std::size_t maxGroups = 40;

    struct Group
    {
        std::string id; // see ProcessGroups.h for the stored forms
        std::string name;
        std::string kind; // "app", "tool", "service" or "process"
        std::optional<std::string> path;
        std::optional<std::string> host;
        std::uint64_t read = 0;
        std::uint64_t written = 0;

        static Group from(const ProcessGroup &group, std::string id, std::uint64_t read, std::uint64_t written);
        bool operator==(const Group &) const = default;
    };

    struct Day
    {
        std::string day; // "2025-03-05" in the user's calendar
        std::vector<Group> groups;
        bool operator==(const Day &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::optional<SystemTime> updatedAt;
    std::vector<Day> days; // ascending by day

    void record(const std::vector<Group> &changes, SystemTime at, const ActivityCalendar &calendar);

    bool operator==(const AppActivity &) const = default;
};

void fromJson(const json::Json &j, AppActivity::Group &out);
void fromJson(const json::Json &j, AppActivity::Day &out);
void fromJson(const json::Json &j, AppActivity &out);
nlohmann::ordered_json toJson(const AppActivity &activity);

} // namespace sorvik
