#pragma once
// The startup drive as a drive scan covers it: the root file system and the local partitions of the same
// disk mounted beneath it (a separate /home or /var). Its capacity is the sum over those file systems, so
// the engine's saved report and the app's live figure count the same space.

#include "shared/volumes/MountedVolumes.h"
#include "shared/volumes/VolumeCapacity.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct StartupDrive
{
    // The whole disk a block device lives on.
    struct Disk
    {
        std::string id; // the disk's sysfs folder
        bool removable = false;
        bool operator==(const Disk &) const = default;
    };
    // None when no disk backs the device (a network or pseudo file system, a btrfs subvolume).
    using DiskOf = std::function<std::optional<Disk>(unsigned major, unsigned minor)>;
    using SpaceOf = std::function<std::optional<VolumeSpace>(const std::string &mountPoint)>;

    // File systems that keep files on a block device (ext4, xfs, btrfs, vfat, ...).
    static bool isDiskFileSystem(const std::string &fsType);

    // "/" first, then every disk file system visible beneath it on the root's disk, in mount-table order,
    // each device once. A removable root disk, or a root without a disk, is "/" alone.
    static std::vector<std::string> mountPoints(const std::vector<MountedVolumes::MountEntry> &mounts,
                                                const DiskOf &diskOf = sysfsDisk);

    // The totals and free space of the mount points added up (saturating); a mount point that cannot be
    // measured is left out. None when the first one ("/") cannot be measured.
    static std::optional<VolumeCapacity> capacity(const std::vector<std::string> &mountPoints, const SpaceOf &space,
                                                  std::string name);

    // The root file system's label, else "Computer".
    static std::string name(const std::vector<MountedVolumes::MountEntry> &mounts,
                            const std::filesystem::path &devRoot);

    // The drive of this system, measured now. Blocking: it reads the mount table and asks every file system.
    static std::optional<VolumeCapacity> current(const VolumeSystem &system = VolumeSystem(),
                                                 const DiskOf &diskOf = sysfsDisk);
    static std::vector<MountedVolumes::MountEntry> readMounts(const VolumeSystem &system = VolumeSystem());

    // From /sys/dev/block: partitions lead to their disk, device-mapper and md devices to the disk of their
    // first member.
    static std::optional<Disk> sysfsDisk(unsigned major, unsigned minor);
};

} // namespace sorvik
