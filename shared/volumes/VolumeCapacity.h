#pragma once
// The live capacity of the startup disk (the file system mounted at "/") and of a separate file
// system holding the home folder. Linux has no purgeable space, so the important-use figure is never
// given.

#include "shared/volumes/MountedVolumes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct VolumeCapacity
{
    std::string name;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    std::optional<std::uint64_t> importantFreeBytes;

    std::uint64_t usedBytes() const { return freeBytes > totalBytes ? 0 : totalBytes - freeBytes; }
    std::optional<std::uint64_t> purgeableBytes() const
    {
        if (!importantFreeBytes)
            return std::nullopt;
        return *importantFreeBytes < freeBytes ? 0 : *importantFreeBytes - freeBytes;
    }
    bool isLow() const
    {
        return totalBytes > 0 && static_cast<double>(freeBytes) / static_cast<double>(totalBytes) < 0.1;
    }

    // Named after the root file system's label, else "Computer"; none when "/" cannot be measured.
    static std::optional<VolumeCapacity> startupDisk(bool includingPurgeable,
                                                     const MountedVolumes::System &system = MountedVolumes::System());
    // The file system the home folder lies on, named after its label, else "Home"; none when that is
    // the startup disk's file system (also as a subvolume or bind mount of it), or it cannot be
    // measured. home is an absolute path with links resolved.
    static std::optional<VolumeCapacity> homeVolume(const std::filesystem::path &home,
                                                    const MountedVolumes::System &system = MountedVolumes::System());

    bool operator==(const VolumeCapacity &) const = default;
};

} // namespace sorvik
