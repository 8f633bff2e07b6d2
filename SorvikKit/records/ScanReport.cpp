/*
 * Decodes a scan report from the engine's JSON and answers questions about it. Decoding starts at
 * the ScanReport overload, and the nested objects have overloads of their own. The decoded report
 * can then be combined with a live volume reading, which yields an updated copy and leaves the
 * original alone, or with the current access status, which yields at most one warning sentence.
 */
#include "SorvikKit/records/ScanReport.h"

#include "shared/text/Format.h"

namespace sorvik {

json::SystemTime ScanReport::startedAt() const
{
    return json::dateFromUnixMs(static_cast<double>(startedAtUnixMs));
}

bool ScanReport::hasDriveCapacity() const
{
    // The order guards the reads: the details are tested before their capacity is looked at.
    // withLiveCapacity relies on this check before it dereferences both.
    return scope.kind == "drive" && coverageDetails && coverageDetails->capacity;
}

ScanReport ScanReport::withLiveCapacity(const std::optional<VolumeCapacity> &live,
                                        std::optional<std::uint64_t> allocatedBytes) const
{
    if (!hasDriveCapacity() || !live)
        return *this;
    const std::uint64_t total = live->totalBytes;
    const std::uint64_t free = live->freeBytes;
    // Unsigned subtraction would wrap to a huge number, so both differences are clamped. With
    // total 500, free 200 and allocated 250, used is 300 and hidden 50; with allocated 320, hidden
    // is 0.
    const std::uint64_t used = free > total ? 0 : total - free;
    const std::uint64_t allocated = allocatedBytes.value_or(metrics.allocatedBytes);
    const std::uint64_t hidden = allocated > used ? 0 : used - allocated;

    // Only the four byte counts are replaced. The volume name, the metrics and the other details
    // stay as the scan left them.
    ScanReport copy = *this;
    Capacity &capacity = *copy.coverageDetails->capacity;
    capacity.totalBytes = total;
    capacity.usedBytes = used;
    capacity.freeBytes = free;
    capacity.hiddenBytes = hidden;
    return copy;
}

std::optional<std::string> coverageWarning(const ScanReport &report, AccessStatus access)
{
    // The hint recorded in the report counts even when access is granted now, because that scan
    // still ran without it.
    const bool hintSaysNoAccess = report.coverageDetails && report.coverageDetails->accessHint &&
        *report.coverageDetails->accessHint == ScanReport::kFullDiskAccessRequired;
    if (access != AccessStatus::granted || hintSaysNoAccess)
        return std::string("Full Disk Access is off, so some folders are skipped.");
    // Reached only when access is not the problem, so the more general cause hides the folder
    // count. A total of 0 gives no warning.
    if (report.readErrors && report.readErrors->actionableTotal > 0)
        return Format::folders(report.readErrors->actionableTotal) + " couldn't be read.";
    return std::nullopt;
}

void fromJson(const json::Json &j, ScanReport::Scope &out)
{
    json::requireObject(j, "ScanReport.Scope");
    out.kind = json::required<std::string>(j, "kind");
    out.root = json::required<PathValue>(j, "root");
}

void fromJson(const json::Json &j, ScanReport::Metrics &out)
{
    json::requireObject(j, "ScanReport.Metrics");
    out.filesSeen = json::required<std::uint64_t>(j, "files_seen");
    out.allocatedBytes = json::required<std::uint64_t>(j, "allocated_bytes");
}

void fromJson(const json::Json &j, ScanReport::Capacity &out)
{
    json::requireObject(j, "ScanReport.Capacity");
    out.volumeName = json::optional<std::string>(j, "volume_name");
    out.totalBytes = json::required<std::uint64_t>(j, "total_bytes");
    out.usedBytes = json::required<std::uint64_t>(j, "used_bytes");
    out.freeBytes = json::required<std::uint64_t>(j, "free_bytes");
    out.hiddenBytes = json::optional<std::uint64_t>(j, "hidden_bytes");
}

void fromJson(const json::Json &j, ScanReport::CoverageDetails &out)
{
    json::requireObject(j, "ScanReport.CoverageDetails");
    out.accessHint = json::optional<std::string>(j, "access_hint");
    out.capacity = json::optional<ScanReport::Capacity>(j, "capacity");
    // Both flags are plain bools, so an absent key reads as false, whereas the hint and capacity
    // above stay empty.
    out.compressed = json::optional<bool>(j, "compressed").value_or(false);
    out.snapshots = json::optional<bool>(j, "snapshots").value_or(false);
}

void fromJson(const json::Json &j, ScanReport::ReadErrors &out)
{
    json::requireObject(j, "ScanReport.ReadErrors");
    out.actionableTotal = json::required<std::uint64_t>(j, "actionable_total");
}

void fromJson(const json::Json &j, ScanReport &out)
{
    json::requireObject(j, "ScanReport");
    out.scanId = json::optional<std::string>(j, "scan_id");
    out.startedAtUnixMs = json::required<std::uint64_t>(j, "started_at_unix_ms");
    out.elapsedMs = json::required<std::uint64_t>(j, "elapsed_ms");
    out.scope = json::required<ScanReport::Scope>(j, "scope");
    out.metrics = json::required<ScanReport::Metrics>(j, "metrics");
    out.coverageDetails = json::optional<ScanReport::CoverageDetails>(j, "coverage_details");
    out.readErrors = json::optional<ScanReport::ReadErrors>(j, "read_errors");
}

} // namespace sorvik
