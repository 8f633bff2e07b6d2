#pragma once
// Which one thing fills the Overview page: the stopped-engine message, the first scan's progress, the
// failed-scan message, the no-scan message, a small indicator while the saved scan is still being asked
// for, or the report. Also the notice shown above a report that a stopped scan left on screen.

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanJob.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/text/FormatContext.h"

#include <optional>
#include <string>

namespace sorvik {

struct OverviewContent
{
    enum class Kind { engineStopped, scanning, failed, noScan, loading, report };

    Kind kind = Kind::loading;
    std::string message; // engineStopped and failed: the sentence to show
    bool stopped = false; // noScan: the user stopped the scan

    static OverviewContent choose(const EngineStore::State &engine, const ScanJob &job, bool hasReport, bool hasLoaded);
    // "Scan stopped. Showing the scan from …" while a stopped scan leaves an older report on screen.
    static std::optional<std::string> stoppedNotice(const ScanJob &job, const std::optional<ScanReport> &report,
                                                    const FormatContext &context = {});

    bool operator==(const OverviewContent &) const = default;
};

} // namespace sorvik
