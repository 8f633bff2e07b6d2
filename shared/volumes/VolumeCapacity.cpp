#include "shared/volumes/VolumeCapacity.h"

#include "shared/volumes/StartupDrive.h"

#include <algorithm>

namespace sorvik {

std::optional<VolumeCapacity> VolumeCapacity::startupDisk(bool /*includingPurgeable*/,
                                                          const MountedVolumes::System &system)
{
    const auto space = system.space("/");
    if (!space)
        return std::nullopt;

    VolumeCapacity capacity;
    capacity.name = StartupDrive::name(StartupDrive::readMounts(system), system.devRoot);
    capacity.totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space->totalBytes, 0));
    capacity.freeBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space->freeBytes, 0));
    return capacity;
}

} // namespace sorvik
