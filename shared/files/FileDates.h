#pragma once
// Dates in the container's files: a JSON number of seconds since 1970-01-01 00:00 UTC, fraction kept.
// Whole seconds and the fraction are converted apart, and the fraction is read to the microsecond (a
// double of today's dates holds about a quarter of one), so every date of microsecond precision
// reads back exactly as it was written.

#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <string_view>

namespace sorvik::filedate {

using SystemTime = std::chrono::system_clock::time_point;

inline double toSeconds(SystemTime t)
{
    using namespace std::chrono;
    const auto since = t.time_since_epoch();
    auto whole = duration_cast<seconds>(since);
    if (whole > since)
        whole -= seconds(1);
    const auto rest = duration_cast<nanoseconds>(since - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1e9;
}

inline SystemTime fromSeconds(double value)
{
    using namespace std::chrono;
    const double whole = std::floor(value);
    const auto micros = static_cast<std::int64_t>(std::llround((value - whole) * 1e6));
    return SystemTime(
        duration_cast<SystemTime::duration>(seconds(static_cast<std::int64_t>(whole)) + microseconds(micros)));
}

inline SystemTime readDate(const json::Json &value)
{
    double seconds = 0;
    json::read(value, seconds);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9e9)
        json::fail("date out of range");
    return fromSeconds(seconds);
}

inline SystemTime requiredDate(const json::Json &object, std::string_view key)
{
    const json::Json *value = json::find(object, key);
    if (!value)
        json::fail("missing key \"" + std::string(key) + "\"");
    try {
        return readDate(*value);
    } catch (const json::DecodeError &e) {
        json::fail("\"" + std::string(key) + "\": " + e.what());
    }
}

inline std::optional<SystemTime> optionalDate(const json::Json &object, std::string_view key)
{
    const json::Json *value = json::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return requiredDate(object, key);
}

} // namespace sorvik::filedate
