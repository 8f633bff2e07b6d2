/*
 * Picks at most one warning for a report and words it. With access not granted and 5 unreadable
 * folders, only the missing access is mentioned, and the count is left out.
 */
#include "Disk_Sorvik/overview/OverviewWarning.h"

#include "shared/text/Format.h"

namespace sorvik {

std::optional<OverviewWarning> OverviewWarning::of(const ScanReport &report, AccessStatus access)
{
    if (access == AccessStatus::notGranted)
        return accessOff();
    const auto &coverage = report.coverageDetails;
    if (coverage && coverage->accessHint == std::string(ScanReport::kFullDiskAccessRequired))
        return accessOff();
    // Recorded read errors with an actionable total of 0 give no warning.
    if (report.readErrors && report.readErrors->actionableTotal != 0)
        return unreadable(report.readErrors->actionableTotal);
    return std::nullopt;
}

std::string OverviewWarning::text() const
{
    if (kind == Kind::accessOff)
        return "Full Disk Access is off, so some folders are skipped.";
    return Format::folders(count) + " couldn't be read.";
}

} // namespace sorvik
