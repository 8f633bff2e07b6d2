/*
 * Finds the disks under "/" and adds up their sector counters. The mount table yields the root
 * mount, whose device numbers or else its source give a kernel device name; a recursive walk
 * through sysfs turns that name into whole disks, whose stat files hold the counts. Reading the
 * counters chains these steps and gives none as soon as one fails, so a sum never lacks a disk
 * that was found. The system-wide sector total stands apart and needs no root device. Nothing is
 * cached, so each call resolves mount and disks anew.
 */
#include "system/DiskCounters.h"

#include "shared/core/SaturatingSum.h"
#include "shared/core/WholeFile.h"
#include "shared/volumes/MountedVolumes.h"

#include <charconv>
#include <set>
#include <string_view>

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// Kernel block devices are at most a handful of layers deep; this only guards the walk.
constexpr int kMaxDepth = 16;
constexpr std::uint64_t kSectorBytes = 512;

std::optional<MountedVolumes::MountEntry> rootMount(const SystemRoots &roots)
{
    const auto mountinfo = WholeFile::read(roots.proc / "self" / "mountinfo");
    if (!mountinfo)
        return std::nullopt;
    std::optional<MountedVolumes::MountEntry> root;
    // The last mount of "/" is the one in effect.
    for (auto &entry : MountedVolumes::parseMountInfo(mountinfo->bytes)) {
        if (entry.mountPoint == "/")
            root = std::move(entry);
    }
    return root;
}

bool isBlockDevice(const SystemRoots &roots, const std::string &name)
{
    std::error_code ec;
    // The slash test keeps the name to one component below class/block, so a network source such
    // as "host:/export" is not looked up as a path. With ec, a failed lookup counts as absent
    // instead of throwing.
    return !name.empty() && name.find('/') == std::string::npos && fs::exists(roots.sys / "class" / "block" / name, ec);
}

// By device numbers; btrfs and a few others report numbers of no block device, so the mount's
// source names it instead.
std::optional<std::string> byNumbers(const SystemRoots &roots, unsigned major, unsigned minor)
{
    std::error_code ec;
    // Entries here are links named by number, such as "259:2". Following one ends in the device's
    // own folder, whose last component is the kernel name.
    const auto device =
        fs::canonical(roots.sys / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
    if (ec)
        return std::nullopt;
    return device.filename().string();
}

std::optional<std::string> bySource(const SystemRoots &roots, std::string source)
{
    // The prefix must go because joining an absolute path would replace roots.dev:
    // "/dev/mapper/root" becomes "mapper/root", looked up below that folder.
    if (source.starts_with("/dev/"))
        source.erase(0, 5);
    if (source.empty())
        return std::nullopt;
    // /dev/mapper/<name> and /dev/disk/by-*/<name> are links to the kernel's node.
    std::error_code ec;
    const auto node = fs::canonical(roots.dev / source, ec);
    // If the node cannot be resolved, the source text itself is tried: "sda2" still passes when
    // sysfs lists it, while "mapper/root" fails on its slash.
    const std::string name = ec ? source : node.filename().string();
    return isBlockDevice(roots, name) ? std::optional<std::string>(name) : std::nullopt;
}

std::vector<std::string> entries(const fs::path &folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened gives an empty list, which collectDisks takes
    // as a device without members.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    return out;
}

void collectDisks(const SystemRoots &roots, const std::string &name, int depth, std::set<std::string> &disks)
{
    if (depth > kMaxDepth)
        return;
    std::error_code ec;
    const auto device = fs::canonical(roots.sys / "class" / "block" / name, ec);
    if (ec)
        return;
    // A partition's folder lies inside its disk's folder, so nvme0n1/nvme0n1p2 leads to nvme0n1.
    // This test comes before the member test, where a partition without members would be taken for
    // a whole disk.
    if (fs::exists(device / "partition", ec)) {
        collectDisks(roots, device.parent_path().filename().string(), depth + 1, disks);
        return;
    }
    const auto members = entries(device / "slaves");
    if (members.empty()) {
        disks.insert(name);
        return;
    }
    // For dm-1 over sda2 and sdb2 the walk reaches both partitions and from them sda and sdb. Two
    // members on one disk lead to the same name, which the set keeps once, so its counters are not
    // added twice.
    for (const auto &member : members)
        collectDisks(roots, member, depth + 1, disks);
}

struct SectorCounts
{
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

// Fields 3 and 7 of a block device's stat file: sectors read and written, in 512-byte units
// whatever the device's own sector size.
std::optional<SectorCounts> readSectors(const SystemRoots &roots, const std::string &disk)
{
    const auto stat = WholeFile::read(roots.sys / "class" / "block" / disk / "stat");
    if (!stat)
        return std::nullopt;
    std::vector<std::uint64_t> fields;
    const std::string &text = stat->bytes;
    std::size_t at = 0;
    // Seven fields are enough, and whatever follows them is ignored. A shorter file or a token
    // that is not wholly a number gives none rather than half a count.
    while (fields.size() < 7) {
        const std::size_t start = text.find_first_not_of(" \t\n", at);
        if (start == std::string::npos)
            return std::nullopt;
        const std::size_t end = std::min(text.find_first_of(" \t\n", start), text.size());
        std::uint64_t value = 0;
        const auto [next, error] = std::from_chars(text.data() + start, text.data() + end, value);
        if (error != std::errc() || next != text.data() + end)
            return std::nullopt;
        fields.push_back(value);
        at = end;
    }
    // The indices count from zero, so they are one less than the field numbers above.
    return SectorCounts { fields[2], fields[6] };
}

std::uint64_t bytesOf(std::uint64_t sectors)
{
    // Dividing the limit avoids a product that could wrap before it is compared; larger counts are
    // held at kMaxBytes.
    return sectors > kMaxBytes / kSectorBytes ? kMaxBytes : sectors * kSectorBytes;
}

// The value after `skip` blank-separated fields of line, from its start; none when it is no number.
std::optional<std::uint64_t> fieldAfter(std::string_view line, int skip)
{
    std::size_t at = 0;
    // Runs of blanks count as one separator and leading ones are skipped. In "   8  0 sda 100",
    // skip 3 passes "8", "0" and "sda" and returns 100; skip 2 lands on "sda" and gives none.
    for (int field = 0;; ++field) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            return std::nullopt;
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (field == skip) {
            std::uint64_t value = 0;
            const auto [next, error] = std::from_chars(line.data() + start, line.data() + end, value);
            if (error != std::errc() || next != line.data() + end)
                return std::nullopt;
            return value;
        }
        at = end;
    }
}

} // namespace

std::optional<std::string> DiskCounters::rootDeviceName(const SystemRoots &roots)
{
    const auto root = rootMount(roots);
    if (!root)
        return std::nullopt;
    // Major 0 marks a file system without a block device of its own, so its numbers are not looked
    // up. A nonzero pair that sysfs does not know falls through to the source as well.
    if (root->major != 0) {
        if (auto name = byNumbers(roots, root->major, root->minor))
            return name;
    }
    return bySource(roots, root->source);
}

std::vector<std::string> DiskCounters::wholeDisks(const std::string &device, const SystemRoots &roots)
{
    std::set<std::string> disks;
    collectDisks(roots, device, 0, disks);
    // The set supplies the sorted order. A device that cannot be resolved leaves it empty, which
    // read() turns into none.
    return { disks.begin(), disks.end() };
}

std::optional<CounterSample> DiskCounters::read(std::chrono::system_clock::time_point at, const SystemRoots &roots)
{
    const auto device = rootDeviceName(roots);
    if (!device)
        return std::nullopt;
    const auto disks = wholeDisks(*device, roots);
    if (disks.empty())
        return std::nullopt;
    CounterSample sample;
    sample.date = at;
    for (const auto &disk : disks) {
        const auto sectors = readSectors(roots, disk);
        // One unreadable disk voids the whole sample, since a sum without it would look like a
        // drop in a cumulative counter.
        if (!sectors)
            return std::nullopt;
        sample.readBytes = saturatingAdd(sample.readBytes, bytesOf(sectors->read));
        sample.writtenBytes = saturatingAdd(sample.writtenBytes, bytesOf(sectors->written));
    }
    return sample;
}

std::optional<std::uint64_t> DiskCounters::allSectors(const SystemRoots &roots)
{
    const auto table = WholeFile::read(roots.proc / "diskstats");
    if (!table)
        return std::nullopt;
    // major minor name reads merged sectors-read ms writes merged sectors-written ...
    constexpr int kSectorsRead = 5;
    // Both constants count the fields before the value, device numbers and name included, so they
    // are three higher than the indices 2 and 6 in a disk's own stat file.
    constexpr int kSectorsWritten = 9;
    const std::string_view text = table->bytes;
    std::uint64_t total = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const auto read = fieldAfter(line, kSectorsRead);
        const auto written = fieldAfter(line, kSectorsWritten);
        // A row without both numbers is passed over while the others still count, so an empty
        // table gives 0 and not none.
        if (read && written)
            total = saturatingAdd(total, saturatingAdd(*read, *written));
    }
    return total;
}

} // namespace sorvik
