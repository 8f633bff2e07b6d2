/*
 * Does date arithmetic and formatting with two ICU calendars in the same time zone. m_calendar
 * follows the locale and serves the day and hour boundaries, the steps and the displayed texts;
 * m_keyCalendar is Gregorian and serves the fields, the keys and the way back from year, month and
 * day to a time. Methods that set a time work on a clone, so the members stay unchanged. ICU calls
 * do nothing once the status passed along has failed, so one check at the end covers a chain.
 */
#include "shared/activity/ActivityCalendar.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>

namespace sorvik {
namespace {

UDate toUDate(ActivityCalendar::SystemTime t)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

ActivityCalendar::SystemTime fromUDate(UDate ms)
{
    // UDate is a double of milliseconds; rounding avoids losing one when the value lies just below
    // a whole number.
    return ActivityCalendar::SystemTime(std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(ms))));
}

} // namespace

ActivityCalendar::ActivityCalendar(const std::string &zoneId, const std::string &locale)
    : m_locale(locale)
{
    icu::Locale icuLocale = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    icu::TimeZone *zone = zoneId.empty() ? icu::TimeZone::createDefault()
                                         : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId));
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of zone, so it is not deleted here.
    m_calendar.reset(icu::Calendar::createInstance(zone, icuLocale, status));
    if (U_FAILURE(status) || !m_calendar) {
        // Fall back to a Gregorian calendar in UTC rather than having no calendar at all.
        status = U_ZERO_ERROR;
        // getGMT() returns a zone that ICU owns, while createInstance takes over the one it is
        // given, hence the clone.
        m_calendar.reset(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale::getRoot(), status));
    }
    status = U_ZERO_ERROR;
    // Built last, so that it takes the zone of whichever calendar was kept above.
    m_keyCalendar = std::make_unique<icu::GregorianCalendar>(m_calendar->getTimeZone(), icu::Locale::getRoot(), status);
}

ActivityCalendar::~ActivityCalendar() = default;

// The calendars are cloned so that copies share no mutable state.
ActivityCalendar::ActivityCalendar(const ActivityCalendar &other)
    : m_calendar(other.m_calendar->clone())
    , m_keyCalendar(other.m_keyCalendar->clone())
    , m_locale(other.m_locale)
{ }

ActivityCalendar &ActivityCalendar::operator=(const ActivityCalendar &other)
{
    if (this != &other) {
        m_calendar.reset(other.m_calendar->clone());
        m_keyCalendar.reset(other.m_keyCalendar->clone());
        m_locale = other.m_locale;
    }
    return *this;
}

std::unique_ptr<icu::Calendar> ActivityCalendar::at(SystemTime t) const
{
    std::unique_ptr<icu::Calendar> calendar(m_calendar->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(t), status);
    return calendar;
}

ActivityCalendar::Fields ActivityCalendar::fields(SystemTime t) const
{
    std::unique_ptr<icu::Calendar> calendar(m_keyCalendar->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(t), status);
    Fields f;
    f.year = calendar->get(UCAL_YEAR, status);
    // ICU counts months from 0.
    f.month = calendar->get(UCAL_MONTH, status) + 1;
    f.day = calendar->get(UCAL_DATE, status);
    f.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    // A failure gives all zeros, so dayKey then returns "0000-00-00".
    if (U_FAILURE(status))
        return {};
    return f;
}

std::string ActivityCalendar::dayKey(SystemTime t) const
{
    const auto f = fields(t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", f.year, f.month, f.day);
    return text;
}

std::string ActivityCalendar::hourKey(SystemTime t) const
{
    const auto f = fields(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d", f.year, f.month, f.day, f.hour);
    return text;
}

// Zeroes the local time-of-day fields rather than rounding to 24 hours, so it follows the zone's
// offset. On failure t comes back unchanged.
ActivityCalendar::SystemTime ActivityCalendar::startOfDay(SystemTime t) const
{
    auto calendar = at(t);
    calendar->set(UCAL_HOUR_OF_DAY, 0);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    return U_FAILURE(status) ? t : fromUDate(start);
}

std::optional<ActivityCalendar::SystemTime> ActivityCalendar::startOfHour(SystemTime t) const
{
    auto calendar = at(t);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

// From noon on the day before clocks go forward an hour, adding 1 day gives the next noon, 23
// hours later, while addingHours with 24 gives 13:00.
std::optional<ActivityCalendar::SystemTime> ActivityCalendar::addingDays(SystemTime t, int days) const
{
    auto calendar = at(t);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    const UDate moved = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(moved);
}

std::optional<ActivityCalendar::SystemTime> ActivityCalendar::addingHours(SystemTime t, int hours) const
{
    auto calendar = at(t);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_HOUR_OF_DAY, hours, status);
    const UDate moved = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(moved);
}

std::optional<ActivityCalendar::SystemTime> ActivityCalendar::date(int year, int month, int day) const
{
    std::unique_ptr<icu::Calendar> calendar(m_keyCalendar->clone());
    // Drops the cloned calendar's current time; set() does not cover the milliseconds, which would
    // otherwise remain.
    calendar->clear();
    // Strict mode makes getTime fail for 30 February, which a lenient calendar would turn into a
    // day in March.
    calendar->setLenient(false);
    calendar->set(year, month - 1, day, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(start);
}

std::string ActivityCalendar::format(SystemTime t, const std::string &skeleton) const
{
    const icu::Locale locale = m_locale.empty() ? icu::Locale::getDefault() : icu::Locale(m_locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    // The skeleton only names the wanted fields; the locale decides their order and, for "j",
    // between a 12-hour and a 24-hour clock.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    // setCalendar copies m_calendar; without it the formatter would show times in the process's
    // default zone.
    formatter.setCalendar(*m_calendar);
    icu::UnicodeString text;
    formatter.format(toUDate(t), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace sorvik
