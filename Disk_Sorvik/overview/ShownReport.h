#pragma once
// The report the Overview shows, with the startup disk's live capacity merged in, its breakdown by
// category, the used-space slices built from both, and the slice under the pointer. The report view
// keeps it current; the header, the ring and the cards read it.

#include "Disk_Sorvik/overview/HoveredSegment.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/ScanReport.h"
#include "shared/usage/UsageSegment.h"

#include <QObject>

#include <optional>
#include <vector>

namespace sorvik {

class ShownReport : public QObject
{
    Q_OBJECT
public:
    explicit ShownReport(ScanReport report, QObject *parent = nullptr);

    const ScanReport &report() const { return m_report; }
    const std::optional<Breakdown> &breakdown() const { return m_breakdown; }
    // The drive's slices: the breakdown's categories and the hidden space; none without a breakdown.
    const std::vector<UsageSegment> &segments() const { return m_segments; }
    HoveredSegment &hovered() { return m_hovered; }

    // Announces only a change.
    void set(ScanReport report, std::optional<Breakdown> breakdown);

Q_SIGNALS:
    void changed();

private:
    ScanReport m_report;
    std::optional<Breakdown> m_breakdown;
    std::vector<UsageSegment> m_segments;
    HoveredSegment m_hovered;
};

} // namespace sorvik
