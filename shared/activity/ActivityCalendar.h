#pragma once
// The calendar and time zone that set day and hour boundaries for the activity records: the user's
// own by default, any zone in tests. Days and hours are keyed by fixed-width local-time texts in the
// Gregorian calendar whatever calendar the locale uses, so text order is time order across an era's
// change and the keys in the shared files read the same to every program.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <unicode/calendar.h>

namespace sorvik {

class ActivityCalendar
{
public:
    using SystemTime = std::chrono::system_clock::time_point;

    // Empty texts take the process's default zone and locale.
    explicit ActivityCalendar(const std::string &zoneId = {}, const std::string &locale = {});
    ~ActivityCalendar();
    ActivityCalendar(const ActivityCalendar &other);
    ActivityCalendar &operator=(const ActivityCalendar &other);

    struct Fields
    {
        int year = 0;
        int month = 0; // 1 to 12
        int day = 0;
        int hour = 0;
    };
    Fields fields(SystemTime t) const;

    std::string dayKey(SystemTime t) const; // "2025-03-05"
    std::string hourKey(SystemTime t) const; // "2025-03-05T14"

    SystemTime startOfDay(SystemTime t) const;
    // The start of the local hour that holds t; none when the calendar cannot form it.
    std::optional<SystemTime> startOfHour(SystemTime t) const;
    // Calendar arithmetic: days keep the wall-clock time across daylight-saving changes, hours are
    // elapsed hours. None when the calendar cannot form the date.
    std::optional<SystemTime> addingDays(SystemTime t, int days) const;
    std::optional<SystemTime> addingHours(SystemTime t, int hours) const;
    // Midnight at the start of the given Gregorian day (a key's fields), or none for a day that does not exist.
    std::optional<SystemTime> date(int year, int month, int day) const;

    // The date in the locale's best pattern for a skeleton such as "j", "EEE" or "MMM d".
    std::string format(SystemTime t, const std::string &skeleton) const;

private:
    std::unique_ptr<icu::Calendar> at(SystemTime t) const;

    std::unique_ptr<icu::Calendar> m_calendar;
    std::unique_ptr<icu::Calendar> m_keyCalendar; // Gregorian, in m_calendar's zone
    std::string m_locale;
};

} // namespace sorvik
