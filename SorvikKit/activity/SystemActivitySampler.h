#pragma once
// The activity page's measurements of this computer: the kernel's block statistics of the disk under
// "/", /proc for the user's processes and the boot time, and the NVMe controller for the drive's health.
// Keeps what it learnt about each process between samples.

#include "SorvikKit/activity/ActivitySampler.h"
#include "system/ProcessDiskCounters.h"

namespace sorvik {

class SystemActivitySampler final : public ActivitySampler
{
public:
    std::optional<CounterSample> diskCounters(SystemTime at) override;
    std::vector<ProcessSample> processes() override;
    std::optional<SystemTime> bootTime() override;
    std::optional<DriveHealth> driveHealth() override;

private:
    ProcessDiskCounters m_processes;
};

} // namespace sorvik
