/*
 * Splits the disk's running counters into bytes per calendar day. record adds the difference
 * between a reading and the stored one to the day of the new reading, then keeps that reading as
 * the next baseline. liveDays does the same on a copy, so a fresher reading can be shown without
 * changing the record. bars and countingSince take a day list from the caller, which may be the
 * stored days or the result of liveDays.
 */
#include "shared/activity/DailyActivity.h"

#include "shared/activity/ActivityCounters.h"
#include "shared/activity/PossibleBytes.h"
#include "shared/files/FileDates.h"

#include <algorithm>
#include <map>

namespace sorvik {
namespace {

const auto dayOf = [](const DailyActivity::Day &d) -> const std::string & {
    return d.day;
};

// Integers of a key split at "-", empty or non-numeric pieces dropped.
std::vector<long long> keyNumbers(const std::string &key)
{
    std::vector<long long> numbers;
    std::size_t pos = 0;
    // The end is clamped to the key's size, so the last piece sets pos one past it and ends the
    // loop. "2025-03-05" gives 2025, 3 and 5.
    while (pos <= key.size()) {
        const std::size_t end = std::min(key.find('-', pos), key.size());
        const std::string piece = key.substr(pos, end - pos);
        pos = end + 1;
        if (piece.empty())
            continue;
        std::size_t used = 0;
        try {
            const long long value = std::stoll(piece, &used, 10);
            // stoll stops at the first character that is not a digit, so "12a" parses as 12 with
            // used at 2, and the length check rejects it. Text without a number, or a value out of
            // range, throws and is dropped too.
            if (used == piece.size())
                numbers.push_back(value);
        } catch (const std::exception &) { }
    }
    return numbers;
}

} // namespace

void DailyActivity::record(const CounterSample &sample, SystemTime bootTime, const ActivityCalendar &calendar)
{
    const std::string dayKey = key(sample.date, calendar);
    // Has to be worked out before last is overwritten below.
    const bool sameDay = last && key(last->date, calendar) == dayKey;
    // Across midnight the whole difference goes to the new day, provided the readings are at most
    // 180 seconds apart: from 23:59 to 00:01 it counts, while after a longer gap it is discarded
    // because it cannot be assigned to a day.
    const auto delta = activity::continuation(last, boot, bootTime, sample, sameDay);
    // A reading that does not continue the last one adds zero but still creates the day's entry.
    // That marks the day as counted, which bars and countingSince depend on.
    activity::addTo(days, dayKey, delta.value_or(activity::Delta {}), dayOf);

    // The baseline moves on even when nothing was counted, so after a restart or counter reset the
    // next reading can continue from this one.
    boot = bootTime;
    last = Counters { sample.date, sample.readBytes, sample.writtenBytes };
    updatedAt = sample.date;

    // Today is one of the kept days, hence the minus 1. The comparison relies on keys sorting as
    // text in date order.
    if (const auto cutoff = calendar.addingDays(calendar.startOfDay(sample.date), -(keptDays - 1))) {
        const std::string cutoffKey = key(*cutoff, calendar);
        std::erase_if(days, [&](const Day &d) { return d.day < cutoffKey; });
    }
}

std::vector<DailyActivity::Day> DailyActivity::liveDays(const std::optional<CounterSample> &live,
                                                        const std::optional<SystemTime> &liveBoot,
                                                        const ActivityCalendar &calendar) const
{
    std::vector<Day> out = days;
    if (!live || !liveBoot)
        return out;
    const std::string dayKey = key(live->date, calendar);
    const bool sameDay = last && key(last->date, calendar) == dayKey;
    // Unlike record, this adds no empty entry when the reading does not continue the last one.
    if (const auto delta = activity::continuation(last, boot, *liveBoot, *live, sameDay))
        activity::addTo(out, dayKey, *delta, dayOf);
    return out;
}

std::vector<DailyActivity::Bar> DailyActivity::bars(const std::vector<Day> &days, int count, SystemTime now,
                                                    const ActivityCalendar &calendar)
{
    std::vector<Bar> out;
    if (count <= 0)
        return out;
    const SystemTime today = calendar.startOfDay(now);
    std::map<std::string, std::uint64_t> totals;
    std::optional<std::string> earliest;
    for (const auto &d : days) {
        // Entries that share a day key are added together, so a list with duplicates still gives
        // one bar per day.
        totals[d.day] = saturatingAdd(totals[d.day], d.written);
        if (!earliest || d.day < *earliest)
            earliest = d.day;
    }
    // Runs from the oldest day to today, so a count of 7 covers offsets -6 to 0. A day the
    // calendar cannot produce is skipped, leaving fewer bars than asked for.
    for (int offset = -(count - 1); offset <= 0; ++offset) {
        const auto date = calendar.addingDays(today, offset);
        if (!date)
            continue;
        const std::string dayKey = key(*date, calendar);
        // No value means counting had not begun, while 0 means nothing was recorded. With an
        // earliest entry of 2025-03-03, 2025-03-02 stays empty and a missing 2025-03-04 gets 0.
        std::optional<std::uint64_t> written;
        if (earliest && dayKey >= *earliest) {
            const auto it = totals.find(dayKey);
            written = it == totals.end() ? 0 : it->second;
        }
        out.push_back({ *date, written, offset == 0 });
    }
    return out;
}

std::optional<DailyActivity::SystemTime> DailyActivity::countingSince(const std::vector<Day> &days,
                                                                      const ActivityCalendar &calendar)
{
    if (days.empty())
        return std::nullopt;
    // Looks for the smallest key instead of taking the first entry, so the caller's list need not
    // be sorted.
    const auto smallest =
        std::min_element(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.day < b.day; });
    const auto numbers = keyNumbers(smallest->day);
    if (numbers.size() != 3)
        return std::nullopt;
    const auto fits = [](long long v) {
        return v >= INT32_MIN && v <= INT32_MAX;
    };
    // Checked before the casts to int, which would otherwise change an oversized number from a
    // damaged key into a different date.
    if (!fits(numbers[0]) || !fits(numbers[1]) || !fits(numbers[2]))
        return std::nullopt;
    return calendar.date(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
}

void fromJson(const json::Json &j, DailyActivity::Counters &out)
{
    json::requireObject(j, "Counters");
    out.date = filedate::requiredDate(j, "date");
    out.read = json::required<std::uint64_t>(j, "read");
    out.written = json::required<std::uint64_t>(j, "written");
}

void fromJson(const json::Json &j, DailyActivity::Day &out)
{
    json::requireObject(j, "Day");
    out.day = json::required<std::string>(j, "day");
    out.read = json::required<std::uint64_t>(j, "read");
    out.written = json::required<std::uint64_t>(j, "written");
}

void fromJson(const json::Json &j, DailyActivity &out)
{
    json::requireObject(j, "DailyActivity");
    out.schema = json::required<std::int64_t>(j, "schema");
    out.updatedAt = filedate::optionalDate(j, "updatedAt");
    out.boot = filedate::optionalDate(j, "boot");
    // Without both last and boot, the next reading only sets a new baseline and adds no bytes.
    out.last = json::optional<DailyActivity::Counters>(j, "last");
    out.days = json::required<std::vector<DailyActivity::Day>>(j, "days");
    static std::atomic<bool> logged { false };
    // Runs once all days are read, with one logged flag shared by every load in the process.
    PossibleBytes::dropImpossible(out.days, PossibleBytes::longestDay, logged, "daily-activity.json");
}

nlohmann::ordered_json toJson(const DailyActivity::Counters &c)
{
    return nlohmann::ordered_json { { "date", filedate::toSeconds(c.date) },
                                    { "read", c.read },
                                    { "written", c.written } };
}

nlohmann::ordered_json toJson(const DailyActivity &a)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["schema"] = a.schema;
    if (a.updatedAt)
        out["updatedAt"] = filedate::toSeconds(*a.updatedAt);
    if (a.boot)
        out["boot"] = filedate::toSeconds(*a.boot);
    if (a.last)
        out["last"] = toJson(*a.last);
    nlohmann::ordered_json days = nlohmann::ordered_json::array();
    for (const auto &d : a.days)
        days.push_back(nlohmann::ordered_json { { "day", d.day }, { "read", d.read }, { "written", d.written } });
    out["days"] = std::move(days);
    return out;
}

} // namespace sorvik
