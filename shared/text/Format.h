#pragma once
// The short texts the application's views show for the engine's numbers and dates: sizes, counts with
// their nouns, shares, clock times, durations, dates, relative times and folder locations. Pure
// functions; every one takes an optional context that pins locale, zone and the present.

#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class Format
{
public:
    Format() = delete;

    static std::string number(std::uint64_t count, const FormatContext &context = {});
    // Decimal units: "N bytes" below 1000, then KB with no fraction, MB with one, GB and above with two,
    // trailing zeros dropped, halves rounded up.
    static std::string bytes(std::uint64_t count, const FormatContext &context = {});
    // Decimal units decided before rounding: at most one fraction digit below 10, none above.
    static std::string decimalBytes(std::uint64_t count, const FormatContext &context = {});

    static std::string items(std::uint64_t count, const FormatContext &context = {});
    static std::string files(std::uint64_t count, const FormatContext &context = {});
    static std::string folders(std::uint64_t count, const FormatContext &context = {});
    static std::string copies(std::uint64_t count, const FormatContext &context = {});
    static std::string sets(std::uint64_t count, const FormatContext &context = {});
    // files() of a scan report's count of files seen (any report with metrics.filesSeen).
    template<typename Report> static std::string filesSeen(const Report &report, const FormatContext &context = {})
    {
        return files(report.metrics.filesSeen, context);
    }

    // A non-empty share never reads 0%.
    static std::string percent(double fraction);
    // A part short of its total never reads 100%; a part above it is capped at 100%.
    static std::string percent(std::uint64_t part, std::uint64_t total);

    static std::string clock(double seconds);
    static std::string duration(std::uint64_t milliseconds);

    static std::string time(SystemTime date, const FormatContext &context = {});
    // The date alone, abbreviated ("Mar 21, 2024"), without a time.
    static std::string date(SystemTime date, const FormatContext &context = {});
    // The date in the locale's abbreviated style and the time in its short one ("Dec 16, 2026, 1:05 PM").
    static std::string dateAndTime(SystemTime date, const FormatContext &context = {});
    static std::string day(SystemTime date, SystemTime now, const FormatContext &context = {});
    static std::string relative(SystemTime date, const FormatContext &context = {});
    static std::string ago(std::optional<SystemTime> date, const FormatContext &context = {});

    // The folder that holds path, with the home folder written as "~".
    static std::string location(std::string_view path, std::string_view home);
};

} // namespace sorvik
