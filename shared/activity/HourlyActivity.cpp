/*
 * Turns successive disk counter readings into bytes per clock hour and converts that record to and
 * from JSON. Each reading is compared with the stored last reading and boot time, its difference
 * is added under the hour's key, and it then becomes the baseline for the next. Because that
 * baseline is saved with the hours, counting can go on from a loaded record.
 */
#include "shared/activity/HourlyActivity.h"

#include "shared/activity/ActivityCounters.h"
#include "shared/activity/PossibleBytes.h"
#include "shared/files/FileDates.h"

namespace sorvik {

void HourlyActivity::record(const CounterSample &sample, SystemTime bootTime, const ActivityCalendar &calendar)
{
    const std::string key = hourKey(sample.date, calendar);
    const bool sameHour = last && hourKey(last->date, calendar) == key;
    // Needs the old last and boot, so both are replaced only after this call.
    const auto delta = activity::continuation(last, boot, bootTime, sample, sameHour);
    // Without a usable difference the hour gets zero bytes, and the sample still serves as the
    // next baseline.
    activity::addTo(hours, key, delta.value_or(activity::Delta {}),
                    [](const Hour &h) -> const std::string & { return h.hour; });

    boot = bootTime;
    last = DailyActivity::Counters { sample.date, sample.readBytes, sample.writtenBytes };
    updatedAt = sample.date;

    // Rows ascend by hour, so the oldest are at the front: with 169 rows, the first one goes.
    if (hours.size() > keptHours)
        hours.erase(hours.begin(), hours.begin() + static_cast<std::ptrdiff_t>(hours.size() - keptHours));
}

void fromJson(const json::Json &j, HourlyActivity::Hour &out)
{
    json::requireObject(j, "Hour");
    out.hour = json::required<std::string>(j, "hour");
    out.read = json::required<std::uint64_t>(j, "read");
    out.written = json::required<std::uint64_t>(j, "written");
}

void fromJson(const json::Json &j, HourlyActivity &out)
{
    json::requireObject(j, "HourlyActivity");
    out.schema = json::required<std::int64_t>(j, "schema");
    out.updatedAt = filedate::optionalDate(j, "updatedAt");
    out.boot = filedate::optionalDate(j, "boot");
    out.last = json::optional<DailyActivity::Counters>(j, "last");
    out.hours = json::required<std::vector<HourlyActivity::Hour>>(j, "hours");
    static std::atomic<bool> logged { false };
    // The flag is static, so repeated loads report dropped rows only once per run. Rows up to the
    // two-hour limit stay.
    PossibleBytes::dropImpossible(out.hours, PossibleBytes::longestHour, logged, "hourly-activity.json");
}

nlohmann::ordered_json toJson(const HourlyActivity &a)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["schema"] = a.schema;
    if (a.updatedAt)
        out["updatedAt"] = filedate::toSeconds(*a.updatedAt);
    if (a.boot)
        out["boot"] = filedate::toSeconds(*a.boot);
    if (a.last)
        out["last"] = toJson(*a.last);
    nlohmann::ordered_json hours = nlohmann::ordered_json::array();
    for (const auto &h : a.hours)
        hours.push_back(nlohmann::ordered_json { { "hour", h.hour }, { "read", h.read }, { "written", h.written } });
    out["hours"] = std::move(hours);
    return out;
}

} // namespace sorvik
