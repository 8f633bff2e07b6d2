#pragma once
// What the Disk activity page measures of this computer: the startup disk's byte counters, the disk
// bytes of the user's processes, the boot time and the startup drive's health. The activity model
// calls it on its worker, one call at a time; tests hand the model a fake.

#include "shared/activity/CounterSample.h"
#include "shared/activity/ProcessSample.h"
#include "shared/core/Clock.h"
#include "system/DriveHealth.h"

#include <optional>
#include <vector>

namespace sorvik {

class ActivitySampler
{
public:
    virtual ~ActivitySampler() = default;

    // Stamped with at; none when the counters cannot be read.
    virtual std::optional<CounterSample> diskCounters(SystemTime at) = 0;
    virtual std::vector<ProcessSample> processes() = 0;
    virtual std::optional<SystemTime> bootTime() = 0;
    // None for a drive without a readable health report (not NVMe, or no right to ask it).
    virtual std::optional<DriveHealth> driveHealth() = 0;
};

} // namespace sorvik
