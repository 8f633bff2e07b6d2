/*
 * Builds the English texts for a scan from progress events, reports and times passed in, and keeps
 * nothing between calls. Numbers, sizes and times are written by Format, mostly with the caller's
 * context, and the functions here add the words around them.
 */
#include "Disk_Sorvik/frame/ScanTexts.h"

#include "shared/text/Format.h"

#include <chrono>

namespace sorvik {

std::string ScanTexts::phase(const std::optional<ProgressEvent> &latest)
{
    if (!latest)
        return "Reading folders…";
    using Phase = ProgressEvent::Phase;
    // Without a default label, a compiler that checks switches over enums can point at a phase
    // added later. Phase::Other leaves the switch for the general text at the end.
    switch (latest->phase) {
    case Phase::LoadingCache:
        return "Loading the last scan…";
    case Phase::ReplayingChanges:
        return "Checking changes…";
    case Phase::Walking:
    case Phase::Downloading:
    case Phase::Verifying:
        return "Reading folders…";
    case Phase::Summarizing:
        return "Summarizing…";
    case Phase::Saving:
        return "Saving…";
    case Phase::Hashing:
        return "Comparing files…";
    case Phase::Deleting:
        return "Deleting…";
    case Phase::Maintaining:
        return "Running maintenance…";
    case Phase::Other:
        break;
    }
    return "Scanning…";
}

std::string ScanTexts::counters(const std::optional<ProgressEvent> &latest, const FormatContext &context)
{
    // Takes a pointer to a member so that one lambda serves all three counters. A missing event
    // and an empty field both give 0, so the text has its three parts from the start.
    const auto count = [&](std::optional<std::uint64_t> ProgressEvent::*field) {
        return latest ? ((*latest).*field).value_or(0) : 0;
    };
    return Format::folders(count(&ProgressEvent::directoriesRead), context) + " · " +
        Format::files(count(&ProgressEvent::filesSeen), context) + " · " +
        Format::bytes(count(&ProgressEvent::allocatedBytes), context) + " found";
}

std::string ScanTexts::elapsed(std::optional<SystemTime> startedAt, SystemTime fallback, SystemTime now)
{
    const auto since = startedAt.value_or(fallback);
    // The difference becomes seconds with a fraction: 1 minute 5.5 seconds after the start,
    // Format::clock gets 65.5.
    return Format::clock(std::chrono::duration<double>(now - since).count());
}

std::string ScanTexts::finished(const ScanReport &report, const FormatContext &context)
{
    return "Scan finished: " + Format::filesSeen(report, context) + ", " +
        Format::bytes(report.metrics.allocatedBytes, context) + ".";
}

std::string ScanTexts::lastScan(const ScanReport &previous, const FormatContext &context)
{
    return "Last scan: " + Format::time(previous.startedAt(), context);
}

} // namespace sorvik
