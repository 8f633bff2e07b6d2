#pragma once
// The other mounted volumes the monitor's panel lists (and offers to eject), read from the mount
// table. Only local file systems of real devices are shown, read-only ones included (a DVD, a mounted
// disk image): no pseudo or network file systems, no bind mounts or second mounts of one device, no
// system mounts such as /boot or /var.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct MountedVolume
{
    std::string id; // the mount point as the mount table gives it
    std::string name;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    bool isInternal = false;
    bool isEjectable = false;

    std::uint64_t usedBytes() const { return freeBytes > totalBytes ? 0 : totalBytes - freeBytes; }
    bool isLow() const
    {
        return totalBytes > 0 && static_cast<double>(freeBytes) / static_cast<double>(totalBytes) < 0.1;
    }

    bool operator==(const MountedVolume &) const = default;
};

struct VolumeSpace
{
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;
};

struct VolumeDeviceTraits
{
    bool removable = false; // the kernel reports removable media
    bool usb = false; // attached over USB
    bool loop = false; // a disk image attached as a loop device
};

// Where the facts about mounts come from; tests replace every piece.
struct VolumeSystem
{
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path devRoot = "/dev";
    std::function<std::optional<VolumeSpace>(const std::string &mountPoint)> space = statvfsSpace;
    std::function<VolumeDeviceTraits(unsigned major, unsigned minor)> traits = sysfsTraits;

    // Total and free bytes, free being what an ordinary user can write (f_bavail): the one free figure
    // every program and the engine show.
    static std::optional<VolumeSpace> statvfsSpace(const std::string &mountPoint);
    static VolumeDeviceTraits sysfsTraits(unsigned major, unsigned minor);
};

struct MountedVolumes
{
    // What was read for one mount point, before the rules pick the volumes to show.
    struct Values
    {
        std::string url;
        std::optional<std::string> name;
        std::optional<std::int64_t> totalBytes;
        std::optional<std::int64_t> freeBytes;
        std::optional<bool> isLocal;
        std::optional<bool> isBrowsable; // a volume a user would browse: see the header comment
        std::optional<bool> isInternal;
        std::optional<bool> isEjectable;
        std::optional<bool> isRemovable;

        bool operator==(const Values &) const = default;
    };

    // One line of /proc/self/mountinfo, with the octal escapes of paths decoded.
    struct MountEntry
    {
        unsigned major = 0;
        unsigned minor = 0;
        std::string root;
        std::string mountPoint;
        std::string options;
        std::string fsType;
        std::string source;
        std::string superOptions;
        bool operator==(const MountEntry &) const = default;
    };

    using Space = VolumeSpace;
    using DeviceTraits = VolumeDeviceTraits;
    using System = VolumeSystem;

    static std::vector<MountEntry> parseMountInfo(std::string_view text);
    static std::vector<Values> read(const System &system);
    // The file-system label of a mount source from <dev>/disk/by-label, or none.
    static std::optional<std::string> label(const std::string &source, const std::filesystem::path &devRoot);

    static std::vector<MountedVolume> current(const System &system = System());
    // Keeps local, browsable, non-system volumes with a size, sorted by name as a file manager does.
    static std::vector<MountedVolume> shown(const std::vector<Values> &values);
};

} // namespace sorvik
