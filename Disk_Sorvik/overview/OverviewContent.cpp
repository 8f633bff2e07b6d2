/*
 * Picks what fills the page by giving the shared page decision its own rule for failed scans, and
 * words the notice for a stopped scan.
 */
#include "Disk_Sorvik/overview/OverviewContent.h"

#include "shared/text/Format.h"

namespace sorvik {

OverviewContent::State OverviewContent::choose(const EngineStore::State &engine, const PageScan &scan)
{
    PageRules<Own> rules;
    rules.failed = FailedScan::always;
    return State::decide(engine, scan, Own::report, rules);
}

std::optional<std::string> OverviewContent::stoppedNotice(const ScanJob &job, const std::optional<ScanReport> &report,
                                                          const FormatContext &context)
{
    // Without a report there is no start time to name, so both conditions must hold.
    if (!job.is(ScanJob::Kind::stopped) || !report)
        return std::nullopt;
    return "Scan stopped. Showing the scan from " + Format::time(report->startedAt(), context) + ".";
}

} // namespace sorvik
