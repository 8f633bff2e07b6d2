#pragma once
// Which one thing fills the Overview page: one of the states every page shows (here a failed scan
// replaces even a report), or the report. Also the notice shown above a report that a stopped scan left
// on screen.

#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikKit/overview/ScanJob.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/text/FormatContext.h"

#include <optional>
#include <string>

namespace sorvik {

struct OverviewContent
{
    enum class Own { report };
    using State = PageState<Own>;

    static State choose(const EngineStore::State &engine, const PageScan &scan);
    // "Scan stopped. Showing the scan from …" while a stopped scan leaves an older report on screen.
    static std::optional<std::string> stoppedNotice(const ScanJob &job, const std::optional<ScanReport> &report,
                                                    const FormatContext &context = {});
};

} // namespace sorvik
