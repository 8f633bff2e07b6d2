#pragma once
// What the monitor measures of the system: the space on the startup disk and on a separate home file
// system, the startup disk's byte counters, the boot time and the disk bytes of the user's processes.
// Tests hand the monitor a fake.

#include "shared/activity/CounterSample.h"
#include "shared/activity/ProcessSample.h"
#include "shared/core/Clock.h"
#include "shared/volumes/VolumeCapacity.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

class MonitorSampler
{
public:
    virtual ~MonitorSampler() = default;

    virtual std::optional<VolumeCapacity> startupDisk() = 0;
    // None when the home folder lies on the startup disk's file system.
    virtual std::optional<VolumeCapacity> homeVolume() = 0;
    // Stamped with at; none when the counters cannot be read.
    virtual std::optional<CounterSample> diskCounters(SystemTime at) = 0;
    // A figure that stays the same exactly while no disk of the system reads or writes; none when it
    // cannot be read.
    virtual std::optional<std::uint64_t> allDisksActivity() = 0;
    virtual std::optional<SystemTime> bootTime() = 0;
    virtual std::vector<ProcessSample> processes() = 0;
};

} // namespace sorvik
