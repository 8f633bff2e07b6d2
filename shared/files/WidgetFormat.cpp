/*
 * Thin wrappers that fix the units, digits and wording for small displays and leave the number and
 * date formatting to the shared text helpers.
 */
#include "shared/files/WidgetFormat.h"

#include "shared/text/Format.h"
#include "shared/text/IcuSupport.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sorvik {

using namespace icu_support;

std::string WidgetFormat::bytes(std::uint64_t count, const FormatContext &context)
{
    return byteCount(count, context);
}

std::string WidgetFormat::usedShare(std::uint64_t used, std::uint64_t total)
{
    return Format::percent(used, total);
}

std::string WidgetFormat::rate(double bytesPerSecond, const FormatContext &context)
{
    // Stays below 2^64, so the cast to an unsigned 64-bit integer is defined even for a huge rate.
    constexpr double kMost = 9'000'000'000'000'000'000.0;
    double rounded = std::isfinite(bytesPerSecond) ? std::round(bytesPerSecond) : 0.0;
    rounded = std::clamp(rounded, 0.0, kMost);
    return byteCount(static_cast<std::uint64_t>(rounded), context, ByteUnit::KB, ByteUnit::TB) + "/s";
}

std::string WidgetFormat::compactBytes(std::uint64_t count, const FormatContext &context)
{
    static constexpr std::array<const char *, 5> kUnits { "KB", "MB", "GB", "TB", "PB" };
    double value = static_cast<double>(count) / 1000.0;
    std::size_t unit = 0;
    // The limit is 999.5, not 1000, because the figure is later rounded: 999,600 bytes give 999.6,
    // which would read as 1000 KB, so it moves on to 0.9996 MB. At PB the loop stops and the
    // number simply grows.
    while (value >= 999.5 && unit + 1 < kUnits.size()) {
        value /= 1000.0;
        ++unit;
    }
    return decimal(value, context, value < 99.95 ? 1 : 0, false, false) + " " + kUnits[unit];
}

std::string WidgetFormat::scanned(SystemTime date, SystemTime now, const FormatContext &context)
{
    return "Scanned " + ago(date, now, context);
}

std::string WidgetFormat::ago(SystemTime date, SystemTime now, const FormatContext &context)
{
    return relativeDate(date, now, context, false);
}

} // namespace sorvik
