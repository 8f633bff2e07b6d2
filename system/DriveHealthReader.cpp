/*
 * Goes from the mount of "/" to its whole disks, from a disk to its NVMe controller, and from
 * there to a decoded health record. The first disk with a controller decides the outcome, and
 * later ones are not asked. The log is essential, while identify data and capacity may be absent
 * and only leave their fields unset.
 */
#include "system/DriveHealthReader.h"

#include "shared/core/WholeFile.h"
#include "system/DiskCounters.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace sorvik {
namespace {

namespace fs = std::filesystem;

// Digits alone may follow the prefix: "nvme0" passes, while the namespace "nvme0n1" and a bare
// "nvme" do not.
bool isControllerName(const std::string &name)
{
    return name.size() > 4 && name.starts_with("nvme") &&
        std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The disk's size file counts 512-byte sectors.
std::optional<std::uint64_t> capacityOf(const SystemRoots &roots, const std::string &disk)
{
    const auto size = WholeFile::read(roots.sys / "class" / "block" / disk / "size");
    if (!size)
        return std::nullopt;
    std::string_view text = size->bytes;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::uint64_t sectors = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), sectors);
    // The text must be one whole number whose product fits 64 bits. 1000215216 sectors give
    // 512110190592 bytes.
    if (error != std::errc() || end != text.data() + text.size() || sectors > UINT64_MAX / 512)
        return std::nullopt;
    return sectors * 512;
}

} // namespace

std::optional<std::string> DriveHealthReader::controllerOf(const std::string &disk, const SystemRoots &roots)
{
    std::error_code ec;
    const auto device = fs::canonical(roots.sys / "class" / "block" / disk / "device", ec);
    if (ec)
        return std::nullopt;
    const std::string name = device.filename().string();
    if (isControllerName(name))
        return name;
    // A multipath namespace hangs under its subsystem, which lists its controllers.
    std::set<std::string> controllers;
    for (fs::directory_iterator it(device, ec), end; !ec && it != end; it.increment(ec)) {
        if (isControllerName(it->path().filename().string()))
            controllers.insert(it->path().filename().string());
    }
    if (controllers.empty())
        return std::nullopt;
    // The set makes the choice independent of directory order: the first name in text order wins,
    // so "nvme10" comes before "nvme2".
    return *controllers.begin();
}

std::optional<DriveHealth> DriveHealthReader::read(const SystemRoots &roots, const NvmeAdmin &admin)
{
    const auto device = DiskCounters::rootDeviceName(roots);
    if (!device)
        return std::nullopt;
    for (const auto &disk : DiskCounters::wholeDisks(*device, roots)) {
        const auto controller = controllerOf(disk, roots);
        // A disk without an NVMe controller is skipped, so a mixed volume group can still report
        // its NVMe member.
        if (!controller)
            continue;
        const auto log = admin.readSmartLog(roots.dev / *controller);
        if (!log)
            return std::nullopt;
        const auto identify = admin.readIdentify(roots.dev / *controller);
        // The spans only borrow the two buffers, which live until decode() has returned; the model
        // is copied into a string of its own.
        return DriveHealth::decode(
            *log, identify ? std::span<const std::uint8_t>(*identify) : std::span<const std::uint8_t>(),
            capacityOf(roots, disk));
    }
    return std::nullopt;
}

} // namespace sorvik
