#pragma once
// Mounted file systems as the engine needs them: which ones make up the startup drive, their labels
// and their capacity. Read from /proc/self/mountinfo, /sys/dev/block and /dev/disk/by-label.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

struct Volumes
{
    struct Mount
    {
        std::string mountPoint; // unescaped path bytes
        std::string root; // the folder of its file system the mount shows ("/" unless a bind mount)
        std::string fsType;
        std::string source;     // e.g. /dev/vda2
        unsigned major = 0;
        unsigned minor = 0;
        std::uint64_t id = 0; // the mount id, as statx gives it
        std::string options; // the file system's own options (e.g. compress=zstd:3 on btrfs)
    };

    struct Capacity
    {
        std::uint64_t totalBytes = 0;
        std::uint64_t usedBytes = 0; // total - free
        std::uint64_t freeBytes = 0; // what the user can write: blocks kept back for root are not free
    };

    // Every mount of this process's namespace, in mountinfo order; mountinfo may be given for tests.
    static std::vector<Mount> mounts(const std::string &mountinfo = "/proc/self/mountinfo");
    // The mount a path lies on (longest mount point that is a prefix of it).
    static std::optional<Mount> mountOf(const std::string &path, const std::vector<Mount> &all);
    // The startup drive: "/" and the mounts beneath it that are disk file systems on the same
    // (non-removable) disk as the root, each file system once. Network, removable and pseudo file
    // systems are left out, and so are bind mounts, which show again what is already counted.
    static std::vector<std::string> driveMountPoints(const std::vector<Mount> &all);
    // The drive's capacity: the sum over its file systems, as the app's live figure counts it.
    static std::optional<Capacity> driveCapacity(const std::vector<std::string> &mountPoints);
    // The label of the file system at a mount point; "Computer" when it has none.
    static std::string label(const std::string &mountPoint, const std::vector<Mount> &all);
    // A stable identifier of that file system: its UUID when udev lists one, else its device numbers.
    static std::string uuid(const std::string &mountPoint, const std::vector<Mount> &all);
    // The file system's capacity, by the shared library's reading, so the app and the engine agree.
    static std::optional<Capacity> capacity(const std::string &path);

    // Whether a file system type stores files on a block device (ext4, xfs, btrfs, vfat, ...).
    static bool isDiskFileSystem(const std::string &fsType);
};

} // namespace sorvik::engine
