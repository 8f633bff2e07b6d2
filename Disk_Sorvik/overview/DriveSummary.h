#pragma once
// The header of a drive report: the usage ring beside the drive's name, its used space out of its total,
// and its free space.

#include "SorvikKit/records/ScanReport.h"
#include "shared/usage/UsageSegment.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;

namespace sorvik {

class HoveredSegment;
class UsageRing;

class DriveSummary : public QWidget
{
    Q_OBJECT
public:
    explicit DriveSummary(HoveredSegment &hovered, QWidget *parent = nullptr);

    // fallbackName: the drive's title when the capacity carries no volume name.
    void setData(const ScanReport::Capacity &capacity, std::vector<UsageSegment> segments,
                 const std::string &fallbackName);

    UsageRing *ring() const { return m_ring; }
    QLabel *name() const { return m_name; }
    QLabel *used() const { return m_used; }
    QLabel *free() const { return m_free; }

private:
    UsageRing *m_ring;
    QLabel *m_name;
    QLabel *m_used;
    QLabel *m_free;
};

} // namespace sorvik
