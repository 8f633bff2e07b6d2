/*
 * Finds which mounted file systems share the root's disk and adds up their space. current() reads
 * the mount table once and uses it for both mountPoints() and name(), then hands the results to
 * capacity(), which measures each point. Device numbers are traced to a whole disk through sysfs,
 * and two mounts belong together when that trace ends at the same disk id. DiskOf and SpaceOf are
 * parameters, so the selection and the sum work on whatever facts the caller supplies.
 */
#include "shared/volumes/StartupDrive.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

namespace sorvik {
namespace {

using MountEntry = MountedVolumes::MountEntry;

std::string firstLine(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool isUnder(const std::string &path, const std::string &top)
{
    // The root needs its own case: the general test below would look for a second slash and reject
    // /home.
    if (top == "/")
        return !path.empty() && path[0] == '/';
    return path == top ||
        (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

// The mount in effect at a path: the longest mount point above it, the later of two at the same point.
const MountEntry *mountOf(const std::string &path, const std::vector<MountEntry> &mounts)
{
    // The result points into mounts, so it is valid only while that vector is left unchanged.
    const MountEntry *best = nullptr;
    for (const auto &m : mounts) {
        if (isUnder(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

// Follows a device number down to its disk. For an encrypted volume, dm-0 lists its partition
// under slaves, that partition's dev file gives the next number, and the call on that number
// returns the parent folder of the partition. A disk with no slaves is returned itself.
std::optional<std::filesystem::path> wholeDisk(unsigned major, unsigned minor, int depth)
{
    // Major 0 marks devices with no block device behind them. The depth limit bounds the recursion
    // through stacked devices.
    if (depth > 8 || major == 0)
        return std::nullopt;
    std::error_code ec;
    auto device = std::filesystem::canonical(
        std::filesystem::path("/sys/dev/block") / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    if (ec)
        return std::nullopt;
    if (std::filesystem::exists(device / "partition", ec))
        device = device.parent_path();
    for (std::filesystem::directory_iterator it(device / "slaves", ec), end; !ec && it != end; it.increment(ec)) {
        unsigned memberMajor = 0, memberMinor = 0;
        const std::string numbers =
            firstLine(std::filesystem::path("/sys/class/block") / it->path().filename() / "dev");
        // Only the first member is followed, so a volume spread over several disks is counted with
        // the disk of that one.
        if (std::sscanf(numbers.c_str(), "%u:%u", &memberMajor, &memberMinor) == 2)
            return wholeDisk(memberMajor, memberMinor, depth + 1);
        break;
    }
    return device;
}

} // namespace

bool StartupDrive::isDiskFileSystem(const std::string &fsType)
{
    static constexpr std::array<std::string_view, 16> kTypes { "ext2",    "ext3",  "ext4",     "xfs",
                                                               "btrfs",   "f2fs",  "jfs",      "reiserfs",
                                                               "vfat",    "exfat", "ntfs",     "ntfs3",
                                                               "hfsplus", "zfs",   "bcachefs", "nilfs2" };
    return std::find(kTypes.begin(), kTypes.end(), fsType) != kTypes.end();
}

std::vector<std::string> StartupDrive::mountPoints(const std::vector<MountEntry> &mounts, const DiskOf &diskOf)
{
    std::vector<std::string> points { "/" };
    // Only a mount at "/" itself can match here, and with several the last one wins.
    const MountEntry *root = mountOf("/", mounts);
    if (!root)
        return points;
    const auto disk = diskOf(root->major, root->minor);
    if (!disk || disk->removable)
        return points;
    // Starts with the root's own device, so a second mount of it elsewhere adds nothing to the
    // sum.
    std::set<std::pair<unsigned, unsigned>> devices { { root->major, root->minor } };
    for (const auto &m : mounts) {
        // A bind mount of a folder (root other than "/") shows space that is already counted.
        if (m.mountPoint == "/" || !isDiskFileSystem(m.fsType) || m.root != "/")
            continue;
        const auto its = diskOf(m.major, m.minor);
        if (!its || its->id != disk->id)
            continue;
        // Only the mount that is visible at its point counts, and a device mounted twice counts once.
        const MountEntry *top = mountOf(m.mountPoint, mounts);
        // Compares addresses, so m must be a reference into mounts. The visibility test comes
        // first: a mount hidden by a later one at the same point must not claim its device in the
        // set.
        if (top == &m && devices.insert({ m.major, m.minor }).second)
            points.push_back(m.mountPoint);
    }
    return points;
}

std::optional<VolumeCapacity> StartupDrive::capacity(const std::vector<std::string> &mountPoints, const SpaceOf &space,
                                                     std::string name)
{
    std::optional<VolumeCapacity> sum;
    for (const auto &point : mountPoints) {
        const auto measured = space(point);
        if (!measured) {
            // sum is still empty only at the first point, so a failure there ends the call, while
            // later failures are skipped.
            if (!sum)
                return std::nullopt;
            continue;
        }
        // Runs once, at the first measured point, so name is moved from a single time.
        if (!sum)
            sum = VolumeCapacity { std::move(name), 0, 0, std::nullopt };
        // Negative figures count as 0, since the cast to unsigned would make them huge.
        sum->totalBytes =
            saturatingAdd(sum->totalBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(measured->totalBytes, 0)));
        sum->freeBytes =
            saturatingAdd(sum->freeBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(measured->freeBytes, 0)));
    }
    return sum;
}

std::string StartupDrive::name(const std::vector<MountEntry> &mounts, const std::filesystem::path &devRoot)
{
    const MountEntry *root = mountOf("/", mounts);
    const auto label = root ? MountedVolumes::label(root->source, devRoot) : std::nullopt;
    return label && !label->empty() ? *label : std::string("Computer");
}

std::vector<MountEntry> StartupDrive::readMounts(const VolumeSystem &system)
{
    // If the table cannot be opened the text is empty and no mounts result; current() then
    // measures "/" alone under the name "Computer".
    std::ifstream in(system.procRoot / "self" / "mountinfo", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return MountedVolumes::parseMountInfo(text.str());
}

std::optional<VolumeCapacity> StartupDrive::current(const VolumeSystem &system, const DiskOf &diskOf)
{
    const auto mounts = readMounts(system);
    return capacity(mountPoints(mounts, diskOf), system.space, name(mounts, system.devRoot));
}

std::optional<StartupDrive::Disk> StartupDrive::sysfsDisk(unsigned major, unsigned minor)
{
    const auto disk = wholeDisk(major, minor, 0);
    if (!disk)
        return std::nullopt;
    // firstLine drops the newline, so the flag can be compared as a whole; a missing file counts
    // as not removable.
    return Disk { disk->string(), firstLine(*disk / "removable") == "1" };
}

} // namespace sorvik
