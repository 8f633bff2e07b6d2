/*
 * Keeps a report, its breakdown and the slices derived from them in step, and signals a change
 * only after all three are updated, so listeners read slices that match the report.
 */
#include "Disk_Sorvik/overview/ShownReport.h"

#include "SorvikKit/overview/UsageSegments.h"

namespace sorvik {

ShownReport::ShownReport(ScanReport report, QObject *parent)
    : QObject(parent)
    , m_report(std::move(report))
{ }

void ShownReport::set(ScanReport report, std::optional<Breakdown> breakdown)
{
    if (report == m_report && breakdown == m_breakdown)
        return;
    m_report = std::move(report);
    m_breakdown = std::move(breakdown);
    m_segments.clear();
    if (m_breakdown) {
        const auto &coverage = m_report.coverageDetails;
        // Stays empty when the coverage details or their capacity are absent.
        const auto hidden = coverage && coverage->capacity ? coverage->capacity->hiddenBytes : std::nullopt;
        m_segments = UsageSegments::drive(m_breakdown->buckets, m_breakdown->totalAllocatedBytes, hidden);
    }
    Q_EMIT changed();
}

} // namespace sorvik

#include "moc_ShownReport.cpp"
