#pragma once
// The monitor's measurements of this computer: statvfs and the mount table for space, the kernel's
// block statistics for the startup disk, /proc for the boot time and the user's processes.

#include "Disk_Sorvik_Monitor/MonitorSampler.h"
#include "system/ProcessDiskCounters.h"

#include <filesystem>
#include <optional>

namespace sorvik {

class SystemSampler final : public MonitorSampler
{
public:
    // home: the user's home folder, links resolved; none leaves the home volume unwatched.
    explicit SystemSampler(std::optional<std::filesystem::path> home);

    // The home folder named by HOME, links resolved.
    static std::optional<std::filesystem::path> currentHome();

    std::optional<VolumeCapacity> startupDisk() override;
    std::optional<VolumeCapacity> homeVolume() override;
    std::optional<CounterSample> diskCounters(SystemTime at) override;
    std::optional<std::uint64_t> allDisksActivity() override;
    std::optional<SystemTime> bootTime() override;
    std::vector<ProcessSample> processes() override;

private:
    std::optional<std::filesystem::path> m_home;
    ProcessDiskCounters m_processes;
};

} // namespace sorvik
