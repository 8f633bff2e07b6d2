#pragma once
// The status chip under a tool's name: a few words in one of four tones, with a spinner while the task
// runs. The words are worked out from the maintenance store, the task's record and the boot time.

#include "Disk_Sorvik/maintenance/Capsule.h"
#include "SorvikKit/records/MaintenanceList.h"
#include "SorvikUI/theme/ChipTone.h"
#include "shared/core/Clock.h"

#include <optional>

namespace sorvik {

class MaintenanceStore;

class ToolChip : public Capsule
{
    Q_OBJECT
public:
    struct Status
    {
        QString text;
        ChipTone tone = ChipTone::neutral;
        bool spinning = false;
        bool operator==(const Status &) const = default;
    };

    explicit ToolChip(QWidget *parent = nullptr);

    void setStatus(const Status &status);
    const Status &status() const { return m_status; }

    // The chip of a task's tile; now and bootedAt are read when the tile is drawn.
    static Status statusOf(const MaintenanceTask &task, const MaintenanceStore &store, SystemTime now,
                           std::optional<SystemTime> bootedAt);
    // The task's outcome in the latest run: the last fix run's receipt first, then the last
    // administrator run.
    static std::optional<TaskOutcome> outcomeOf(const std::string &taskId, const MaintenanceStore &store);

private:
    Status m_status;
};

} // namespace sorvik
