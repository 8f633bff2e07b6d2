/*
 * Reads a mount table into Mount records and answers questions about them: which mount holds a
 * path, which mount points make up the startup drive, and what label, identifier and capacity a
 * file system has. Callers parse once with mounts() and pass that list to the lookups, which keep
 * no state between calls. label() and uuid() find the mount through mountOf() and then search a
 * udev link folder for its device. The choice of the drive's file systems and the reading of free
 * space are left to the shared StartupDrive and VolumeSystem code, whose figures are turned into
 * Capacity here.
 */
#include "engine/scan/Volumes.h"

#include "shared/volumes/StartupDrive.h"
#include "shared/volumes/MountedVolumes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string unescapeOctal(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash, or it is copied as it stands. "My\040Disk"
        // gives strtol("040", 8) = 32, a space, and i skips the three digits.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// udev escapes unsafe characters of labels as \xHH.
std::string unescapeHex(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "\x20" takes the two digits after the x, so 0x20 = 32 becomes a space.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string realPath(const std::string &p)
{
    // With a null buffer realpath allocates the result, so it is copied and then freed. An empty
    // return means the path did not resolve.
    char *r = ::realpath(p.c_str(), nullptr);
    if (!r)
        return {};
    std::string out(r);
    std::free(r);
    return out;
}

bool isUnder(const std::string &path, const std::string &top)
{
    if (top == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash: "/home/a" is under "/home", but "/home2" is
    // not. "/" is handled above because it already ends in that slash.
    return path == top || (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

// The name of the udev link in folder that points at the mount's device: matched by device numbers
// (a source such as /dev/root names no real node), else by the source's resolved path (btrfs mounts
// report anonymous device numbers).
std::string byLinkName(const std::string &folder, const Volumes::Mount &m)
{
    // May be empty when the source does not resolve. The test for that below keeps a dangling
    // link, which also resolves to nothing, from counting as a match.
    const std::string device = realPath(m.source);
    DIR *d = ::opendir(folder.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string link = folder + "/" + e->d_name;
        struct stat st{};
        // stat follows the link to the device node. st_rdev has a meaning for device nodes, hence
        // the block device test first.
        const bool sameNumbers = ::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode)
                                 && st.st_rdev == makedev(m.major, m.minor);
        if (sameNumbers || (!device.empty() && realPath(link) == device)) {
            found = unescapeHex(e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

bool Volumes::isDiskFileSystem(const std::string &fsType)
{
    return StartupDrive::isDiskFileSystem(fsType);
}

std::vector<Volumes::Mount> Volumes::mounts(const std::string &mountinfo)
{
    std::vector<Mount> out;
    std::ifstream in(mountinfo);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devnum, root, point, options, word;
        // "29 1 8:2 / /home rw shared:1 - ext4 /dev/sda2 rw" gives root "/", point "/home", type
        // ext4. The options read here are the mount's own and are not kept; m.options comes after
        // the source.
        fields >> id >> parent >> devnum >> root >> point >> options;
        // Optional fields end with a lone "-", then type and source.
        while (fields >> word && word != "-") {
        }
        Mount m;
        fields >> m.fsType >> m.source >> m.options;
        m.id = std::strtoull(id.c_str(), nullptr, 10);
        // Unescaping has to come after the split into fields, or a space in a path would cut it in
        // two.
        m.mountPoint = unescapeOctal(point);
        m.root = unescapeOctal(root);
        m.source = unescapeOctal(m.source);
        // A line without a "major:minor" pair, such as a blank one, is left out.
        if (std::sscanf(devnum.c_str(), "%u:%u", &m.major, &m.minor) != 2)
            continue;
        out.push_back(std::move(m));
    }
    return out;
}

std::optional<Volumes::Mount> Volumes::mountOf(const std::string &path, const std::vector<Mount> &all)
{
    // For "/home/a" with mounts "/" and "/home", the longer "/home" wins. A relative path lies
    // under no mount and gives an empty result.
    std::optional<Mount> best;
    for (const auto &m : all) {
        // Later mounts over the same point hide earlier ones, so ">=" keeps the last.
        if (isUnder(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = m;
    }
    return best;
}

std::vector<std::string> Volumes::driveMountPoints(const std::vector<Mount> &all)
{
    std::vector<MountedVolumes::MountEntry> entries;
    entries.reserve(all.size());
    for (const auto &m : all) {
        MountedVolumes::MountEntry entry;
        entry.major = m.major;
        entry.minor = m.minor;
        entry.root = m.root;
        entry.mountPoint = m.mountPoint;
        entry.fsType = m.fsType;
        entry.source = m.source;
        entries.push_back(std::move(entry));
    }
    return StartupDrive::mountPoints(entries);
}

std::optional<Volumes::Capacity> Volumes::driveCapacity(const std::vector<std::string> &mountPoints)
{
    const auto sum = StartupDrive::capacity(mountPoints, VolumeSystem::statvfsSpace, {});
    if (!sum)
        return std::nullopt;
    return Capacity{sum->totalBytes, sum->usedBytes(), sum->freeBytes};
}

std::string Volumes::label(const std::string &mountPoint, const std::vector<Mount> &all)
{
    const auto m = mountOf(mountPoint, all);
    if (m) {
        const std::string name = byLinkName("/dev/disk/by-label", *m);
        if (!name.empty())
            return name;
    }
    return "Computer";
}

std::string Volumes::uuid(const std::string &mountPoint, const std::vector<Mount> &all)
{
    const auto m = mountOf(mountPoint, all);
    if (!m)
        return {};
    const std::string id = byLinkName("/dev/disk/by-uuid", *m);
    if (!id.empty())
        return id;
    // Device numbers 8 and 2 give "dev-8-2".
    return "dev-" + std::to_string(m->major) + "-" + std::to_string(m->minor);
}

std::optional<Volumes::Capacity> Volumes::capacity(const std::string &path)
{
    const auto space = VolumeSystem::statvfsSpace(path);
    if (!space)
        return std::nullopt;
    Capacity c;
    // Negative figures become 0 before the cast, which would otherwise turn them into huge ones.
    // Free is capped at total so the subtraction cannot wrap: total 100 and free 120 give free 100
    // and used 0.
    c.totalBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(space->totalBytes, 0));
    c.freeBytes = std::min(c.totalBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(space->freeBytes, 0)));
    c.usedBytes = c.totalBytes - c.freeBytes;
    return c;
}

} // namespace sorvik::engine
