#pragma once
// Short texts for the widget, the monitor's status item and panel, and the app's activity cards:
// decimal byte sizes, used shares, transfer rates, narrow sizes and relative dates.

#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <cstdint>
#include <string>

namespace sorvik {

class WidgetFormat
{
public:
    WidgetFormat() = delete;

    static std::string bytes(std::uint64_t count, const FormatContext &context = {});
    // A share below one never reads 100%, one above zero never 0%.
    static std::string usedShare(std::uint64_t used, std::uint64_t total);
    // Bytes per second in KB to TB followed by "/s"; a value that is not finite or negative reads 0.
    static std::string rate(double bytesPerSecond, const FormatContext &context = {});
    // For narrow places: no grouping, one fraction digit below 99.95, KB to PB.
    static std::string compactBytes(std::uint64_t count, const FormatContext &context = {});
    static std::string scanned(SystemTime date, SystemTime now, const FormatContext &context = {});
    static std::string ago(SystemTime date, SystemTime now, const FormatContext &context = {});
};

} // namespace sorvik
