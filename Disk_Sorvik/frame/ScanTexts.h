#pragma once
// The texts a running scan is shown with: what it does now, what it has found so far, how long it has
// been running, what it found in the end, and when the previous scan was.

#include "SorvikKit/channel/ProgressEvent.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <optional>
#include <string>

namespace sorvik {

struct ScanTexts
{
    ScanTexts() = delete;

    // "Reading folders…" before the first event.
    static std::string phase(const std::optional<ProgressEvent> &latest);
    // "<folders> · <files> · <bytes> found"; a counter the event does not carry counts as 0.
    static std::string counters(const std::optional<ProgressEvent> &latest, const FormatContext &context = {});
    // The clock time since the scan's start, or since `fallback` when the store has no start.
    static std::string elapsed(std::optional<SystemTime> startedAt, SystemTime fallback, SystemTime now);
    // "Scan finished: <files>, <bytes>." of the report a scan ended with.
    static std::string finished(const ScanReport &report, const FormatContext &context = {});
    // "Last scan: <time>" of the report that was current when the scan began.
    static std::string lastScan(const ScanReport &previous, const FormatContext &context = {});
};

} // namespace sorvik
