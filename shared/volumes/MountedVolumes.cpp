/*
 * Turns the kernel's mount table into the sorted list of volumes a user can pick from. current()
 * chains two steps: read() parses the table and gathers labels, sizes and device traits into
 * optional fields, then shown() filters them, fills in defaults and sorts without asking the file
 * systems again. Space and traits come through the functions in VolumeSystem, whose defaults ask
 * statvfs and sysfs. A label or size that could not be read stays an empty optional, and shown()
 * decides what that means.
 */
#include "shared/volumes/MountedVolumes.h"

#include "shared/text/HexEscapes.h"
#include "shared/volumes/BlockCounts.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <sys/statvfs.h>
#include <utility>

namespace sorvik {
namespace {

// Reads to the end of the stream because files under /proc do not report their real length. A file
// that cannot be opened gives an empty string, which ends up as no mounts or as a flag that is not
// set.
std::string readText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Mount paths escape space, tab, newline and backslash as three octal digits.
std::string unescapeOctal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs three octal digits after the backslash; anything else is copied as it
        // stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const auto digit = [](char c) {
                return c >= '0' && c <= '7';
            };
            if (digit(text[i + 1]) && digit(text[i + 2]) && digit(text[i + 3])) {
                // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a space.
                out.push_back(
                    static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// A run of spaces counts as one separator, so no field is empty. Lines are split before they are
// unescaped, which keeps a mount path with spaces in one field.
std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size())
            break;
        // find gives npos for the last field; min turns that into the end of the line.
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        fields.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

constexpr std::array kNetworkTypes = {
    "nfs", "nfs4",  "cifs",   "smb3",       "smbfs",       "ncpfs",     "afs",         "ceph",           "glusterfs",
    "9p",  "davfs", "lustre", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.gvfsd-fuse"
};

constexpr std::array kPseudoTypes = { "proc",   "sysfs",       "tmpfs",         "devtmpfs",    "devpts",
                                      "cgroup", "cgroup2",     "securityfs",    "pstore",      "efivarfs",
                                      "bpf",    "debugfs",     "tracefs",       "configfs",    "fusectl",
                                      "mqueue", "hugetlbfs",   "autofs",        "binfmt_misc", "rpc_pipefs",
                                      "nsfs",   "ramfs",       "squashfs",      "overlay",     "selinuxfs",
                                      "nfsd",   "fuse.portal", "fuse.snapfuse", "fuse.lxcfs" };

template<std::size_t N> bool contains(const std::array<const char *, N> &list, const std::string &value)
{
    return std::any_of(list.begin(), list.end(), [&](const char *item) { return value == item; });
}

// The character after the prefix must be a slash: /usr/local is under /usr, /usrdata is not.
bool atOrUnder(const std::string &path, std::string_view prefix)
{
    return path == prefix ||
        (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/');
}

// Mount points that belong to the system rather than to a volume the user attached.
bool isSystemMountPoint(const std::string &path)
{
    // Only /home itself is left out; a disk mounted at /home/user/data can still be listed.
    if (path == "/" || path == "/home")
        return true;
    // Under /run only what lies below /run/media can be a user's volume: /run/media/user/stick
    // passes, /run/media itself and /run/lock do not.
    if (atOrUnder(path, "/run"))
        return !atOrUnder(path, "/run/media") || path == "/run/media";
    static constexpr std::array<std::string_view, 12> kSystemTrees = { "/boot", "/efi",  "/usr", "/var",
                                                                       "/tmp",  "/proc", "/sys", "/dev",
                                                                       "/snap", "/opt",  "/srv", "/root" };
    return std::any_of(kSystemTrees.begin(), kSystemTrees.end(), [&](auto tree) { return atOrUnder(path, tree); });
}

std::string lastComponent(const std::string &path)
{
    std::filesystem::path p(path);
    auto name = p.filename().string();
    // A path that ends in a slash has an empty filename, so /media/stick/ takes its name from the
    // parent path.
    if (name.empty())
        name = p.parent_path().filename().string();
    return name;
}

} // namespace

std::vector<MountedVolumes::MountEntry> MountedVolumes::parseMountInfo(std::string_view text)
{
    std::vector<MountEntry> entries;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const auto fields = splitFields(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // Six fixed fields must stand before the dash, and a type and a source after it. The
        // optional fields vary in number, so what follows them is found from the dash and not by a
        // fixed index.
        if (fields.size() < 6 || dash == fields.end() || fields.end() - dash < 3 || dash - fields.begin() < 6)
            continue;
        MountEntry entry;
        const auto &device = fields[2];
        const auto colon = device.find(':');
        if (colon == std::string::npos)
            continue;
        // stoul throws when the text does not start with a number; only this line is dropped and
        // the rest of the table is still read.
        try {
            entry.major = static_cast<unsigned>(std::stoul(device.substr(0, colon)));
            entry.minor = static_cast<unsigned>(std::stoul(device.substr(colon + 1)));
        } catch (const std::exception &) {
            continue;
        }
        entry.root = unescapeOctal(fields[3]);
        entry.mountPoint = unescapeOctal(fields[4]);
        entry.options = fields[5];
        entry.fsType = *(dash + 1);
        entry.source = unescapeOctal(*(dash + 2));
        entry.superOptions = dash + 3 < fields.end() ? *(dash + 3) : std::string();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> MountedVolumes::label(const std::string &source, const std::filesystem::path &devRoot)
{
    // Sources such as tmpfs or server:/share name no device node, so no label link can point to
    // them.
    if (source.rfind("/dev/", 0) != 0)
        return std::nullopt;
    std::error_code ec;
    const auto device = (devRoot / source.substr(5)).lexically_normal();
    // Follows links such as those in /dev/mapper to the real node. If that fails, deviceReal is
    // empty and only the plain comparison of target with device can match.
    const auto deviceReal = std::filesystem::canonical(device, ec);
    const auto labels = devRoot / "disk" / "by-label";
    // Constructing the iterator sets ec afresh, so a failed canonical above does not end the loop,
    // while a missing by-label folder does.
    for (std::filesystem::directory_iterator it(labels, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkError;
        auto target = std::filesystem::read_symlink(it->path(), linkError);
        if (linkError)
            continue;
        // Relative targets start from the by-label folder: /dev/disk/by-label/../../sda1 becomes
        // /dev/sda1.
        if (target.is_relative())
            target = (labels / target).lexically_normal();
        std::error_code realError;
        const auto targetReal = std::filesystem::canonical(target, realError);
        const bool same = (!realError && deviceReal == targetReal) || target == device;
        if (same)
            return unescapeHexBytes(it->path().filename().string());
    }
    return std::nullopt;
}

std::optional<VolumeSpace> VolumeSystem::statvfsSpace(const std::string &mountPoint)
{
    // The block counts are in units of f_frsize; f_bsize is used when that is zero.
    struct statvfs info = {};
    if (::statvfs(mountPoint.c_str(), &info) != 0)
        return std::nullopt;
    // Root's reserve is no one's space for the user: left out of the total, as df does.
    return BlockCounts { info.f_blocks, info.f_bfree, info.f_bavail, info.f_frsize ? info.f_frsize : info.f_bsize }
        .space();
}

VolumeDeviceTraits VolumeSystem::sysfsTraits(unsigned major, unsigned minor)
{
    VolumeDeviceTraits traits;
    std::error_code ec;
    const auto link = std::filesystem::path("/sys/dev/block") / (std::to_string(major) + ":" + std::to_string(minor));
    const auto device = std::filesystem::canonical(link, ec);
    if (ec)
        return traits;
    // The resolved sysfs path runs through the buses the device hangs on, so a USB stick has a
    // folder such as /usb1 in it.
    traits.usb = device.string().find("/usb") != std::string::npos;
    // A partition's "removable" flag lives on its whole disk, the parent folder.
    const auto disk = std::filesystem::exists(device / "partition", ec) ? device.parent_path() : device;
    // rfind at position 0 tests the first character only, so the newline after the flag does no
    // harm. A missing file counts as not removable.
    traits.removable = readText(disk / "removable").rfind('1', 0) == 0;
    traits.loop = std::filesystem::is_directory(disk / "loop", ec);
    return traits;
}

std::vector<MountedVolumes::Values> MountedVolumes::read(const System &system)
{
    std::vector<Values> out;
    std::set<std::pair<unsigned, unsigned>> seenDevices;
    for (const auto &entry : parseMountInfo(readText(system.procRoot / "self" / "mountinfo"))) {
        Values v;
        v.url = entry.mountPoint;
        // A source such as //server/share is a network address, so it counts as one even when the
        // type is not in the list.
        const bool network = contains(kNetworkTypes, entry.fsType) || entry.source.rfind("//", 0) == 0;
        const bool pseudo = contains(kPseudoTypes, entry.fsType);
        // second is false when this device number was already in the set, which marks the later
        // mounts of one device.
        const bool firstMountOfDevice = seenDevices.insert({ entry.major, entry.minor }).second;
        v.isLocal = !network;
        // Read-only volumes count too: a write-protected stick, a DVD, a mounted disk image.
        v.isBrowsable = !pseudo && entry.root == "/" && firstMountOfDevice;
        // Leaves before the space call, since statvfs on a network mount can block while its
        // server does not answer. The entry is still returned, with its two flags and no sizes.
        if (!*v.isLocal || !*v.isBrowsable) {
            out.push_back(std::move(v));
            continue;
        }
        v.name = label(entry.source, system.devRoot);
        if (auto space = system.space(entry.mountPoint)) {
            v.totalBytes = space->totalBytes;
            v.freeBytes = space->freeBytes;
        }
        const auto traits = system.traits(entry.major, entry.minor);
        v.isRemovable = traits.removable;
        v.isEjectable = traits.removable || traits.usb || traits.loop;
        v.isInternal = !traits.removable && !traits.usb && !traits.loop;
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<MountedVolume> MountedVolumes::current(const System &system)
{
    return shown(read(system));
}

std::vector<MountedVolume> MountedVolumes::shown(const std::vector<Values> &values)
{
    std::vector<MountedVolume> kept;
    for (const auto &v : values) {
        // An unknown flag counts as false, so both must be known and true.
        if (!v.isLocal.value_or(false) || !v.isBrowsable.value_or(false))
            continue;
        // The system-mount rules compare whole path components, so the path is normalised and
        // loses its trailing slash first. The id keeps the path as it was read.
        const std::string path = std::filesystem::path(v.url).lexically_normal().string();
        std::string trimmed = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
        if (isSystemMountPoint(trimmed))
            continue;
        // A total of zero or less is dropped here, so the cast to unsigned below gets a positive
        // number.
        if (!v.totalBytes || *v.totalBytes <= 0 || !v.freeBytes)
            continue;
        MountedVolume volume;
        volume.id = v.url;
        volume.name = v.name && !v.name->empty() ? *v.name : lastComponent(trimmed);
        volume.totalBytes = static_cast<std::uint64_t>(*v.totalBytes);
        // A negative free count would become a huge number as unsigned, so it is raised to 0
        // first.
        volume.freeBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(*v.freeBytes, 0));
        volume.isInternal = v.isInternal.value_or(false);
        volume.isEjectable = v.isEjectable.value_or(false) || v.isRemovable.value_or(false);
        kept.push_back(std::move(volume));
    }

    // A file manager's order: case-insensitive, digits by numeric value.
    // Under the C locale ICU picks en_US_POSIX, whose order is plain ASCII; use the root order instead.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()).starts_with("en_US_POSIX"))
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    // Without a collator the volumes are still returned, in the order they came in.
    if (U_FAILURE(status) || !collator)
        return kept;
    // Secondary strength ignores case but still tells accents apart. With numeric collation "Disk
    // 2" sorts before "Disk 10".
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Stable, so volumes whose names compare equal keep their order from one call to the next
    // while the mount table is the same.
    std::stable_sort(kept.begin(), kept.end(), [&](const MountedVolume &a, const MountedVolume &b) {
        UErrorCode error = U_ZERO_ERROR;
        return collator->compareUTF8(a.name, b.name, error) == UCOL_LESS;
    });
    return kept;
}

} // namespace sorvik
