#include "Disk_Sorvik/overview/OverviewContent.h"

#include "shared/text/Format.h"

namespace sorvik {

OverviewContent OverviewContent::choose(const EngineStore::State &engine, const ScanJob &job, bool hasReport,
                                        bool hasLoaded)
{
    if (engine.kind == EngineStore::State::Kind::Stopped)
        return { Kind::engineStopped, engine.message, false };
    if (job.is(ScanJob::Kind::scanning) && !hasReport)
        return { Kind::scanning, {}, false };
    if (job.is(ScanJob::Kind::failed))
        return { Kind::failed, job.message, false };
    if (!hasReport)
        return hasLoaded ? OverviewContent { Kind::noScan, {}, job.is(ScanJob::Kind::stopped) }
                         : OverviewContent { Kind::loading, {}, false };
    return { Kind::report, {}, false };
}

std::optional<std::string> OverviewContent::stoppedNotice(const ScanJob &job, const std::optional<ScanReport> &report,
                                                          const FormatContext &context)
{
    if (!job.is(ScanJob::Kind::stopped) || !report)
        return std::nullopt;
    return "Scan stopped. Showing the scan from " + Format::time(report->startedAt(), context) + ".";
}

} // namespace sorvik
