/*
 * Forwards the four measurements to their system readers; only the process samples come from an
 * object kept here, m_processes, so use one sampler for the whole series of samples.
 */
#include "SorvikKit/activity/SystemActivitySampler.h"

#include "system/BootTime.h"
#include "system/DiskCounters.h"
#include "system/DriveHealthReader.h"

namespace sorvik {

std::optional<CounterSample> SystemActivitySampler::diskCounters(SystemTime at)
{
    return DiskCounters::read(at);
}

std::vector<ProcessSample> SystemActivitySampler::processes()
{
    return m_processes.sample();
}

std::optional<SystemTime> SystemActivitySampler::bootTime()
{
    return BootTime::read();
}

std::optional<DriveHealth> SystemActivitySampler::driveHealth()
{
    return DriveHealthReader::read();
}

} // namespace sorvik
