/*
 * Finds the Trash folders of the current user and gives each a readable name. The search starts
 * with the home Trash, then walks the mount table and probes the two per-user places at the top of
 * each mount. A folder must be a real directory, and outside the home Trash it must also belong to
 * the user. Folders are told apart by device and inode, so one reached by several mounts is listed
 * once, under the first name found. Names come from the disk label where there is one, else from
 * the mount point.
 */
#include "engine/clean/TrashFolders.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sorvik::engine {
namespace fs = std::filesystem;

namespace {

// File system types that are passed over when looking for Trash folders. The match is on the exact
// type name, so a type not listed here, such as tmpfs, is still searched.
const std::set<std::string> kPseudo = {
    "proc",        "sysfs",    "devtmpfs",   "devpts", "cgroup",          "cgroup2",     "securityfs", "pstore",
    "bpf",         "debugfs",  "tracefs",    "mqueue", "hugetlbfs",       "configfs",    "fusectl",    "autofs",
    "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",   "fuse.gvfsd-fuse", "fuse.portal", "ramfs",      "squashfs"
};

// lstat does not follow a final link, so a link to a folder fails the directory test. requireOwner
// is off for the home Trash only.
bool isOwnFolder(const std::string &path, bool requireOwner)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return !requireOwner || st.st_uid == ::getuid();
}

// The label of the block device with these numbers, from /dev/disk/by-label.
std::string labelOf(unsigned major, unsigned minor)
{
    // With an error code given, a missing by-label folder makes the loop end at once instead of
    // throwing, and the label stays empty.
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/dev/disk/by-label", ec)) {
        struct stat st
        {
        };
        // The entries are links to device nodes, so stat must follow them. st_rdev is the device a
        // node stands for; st_dev would be the file system holding the node.
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode) && ::major(st.st_rdev) == major &&
            ::minor(st.st_rdev) == minor)
            return TrashFolders::unescape(entry.path().filename().string());
    }
    return {};
}

// The label comes first, then a fixed name for the root, then the last part of the mount point: an
// unlabelled disk at /media/u/USB is called "USB".
std::string volumeName(const TrashFolders::Mount &m)
{
    if (std::string label = labelOf(m.major, m.minor); !label.empty())
        return label;
    if (m.mountPoint == "/")
        return "Computer";
    return fs::path(m.mountPoint).filename().string();
}

} // namespace

std::string TrashFolders::unescape(std::string_view field)
{
    auto isOct = [](char c) {
        return c >= '0' && c <= '7';
    };
    auto isHex = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // mountinfo writes \040 for a space; /dev/disk/by-label writes \x20.
        if (field[i] == '\\' && i + 3 < field.size() && isOct(field[i + 1]) && isOct(field[i + 2]) &&
            isOct(field[i + 3])) {
            // "\040" is 4 * 8 = 32, a space. The digits were checked above, so stoi cannot throw.
            // Skipping 3 here and 1 in the loop header passes the whole escape; a backslash that
            // starts no full escape is copied as it is.
            out += static_cast<char>(std::stoi(std::string(field.substr(i + 1, 3)), nullptr, 8));
            i += 3;
        } else if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x' && isHex(field[i + 2]) &&
                   isHex(field[i + 3])) {
            out += static_cast<char>(std::stoi(std::string(field.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A file that cannot be opened gives no lines and so an empty list.
std::vector<TrashFolders::Mount> TrashFolders::readMounts(const std::string &mountinfoPath)
{
    std::vector<Mount> mounts;
    std::ifstream in(mountinfoPath);
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        fields >> id >> parent >> device >> root >> mountPoint;
        // The number of optional fields varies from line to line, so the type cannot be found by
        // counting. It is the first word after the lone dash.
        const auto dash = line.find(" - ");
        if (mountPoint.empty() || dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type;
        tail >> type;
        if (kPseudo.count(type))
            continue;
        Mount m;
        // Decoding comes after the line is split; done earlier, a space in the mount point would
        // cut the field in two.
        m.mountPoint = unescape(mountPoint);
        const auto colon = device.find(':');
        if (colon != std::string::npos) {
            // strtoul stops at the colon, so "8:17" gives major 8 and then minor 17.
            m.major = static_cast<unsigned>(std::strtoul(device.c_str(), nullptr, 10));
            m.minor = static_cast<unsigned>(std::strtoul(device.c_str() + colon + 1, nullptr, 10));
        }
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::vector<TrashFolder> TrashFolders::find(const CommandContext &ctx)
{
    std::vector<TrashFolder> folders;
    std::set<std::pair<dev_t, ino_t>> seen;
    // The first caller to add a folder names it. The home Trash goes first, so it keeps its own
    // name even when a mount leads to the same folder.
    auto add = [&](std::string name, const std::string &path) {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !seen.emplace(st.st_dev, st.st_ino).second)
            return;
        folders.push_back({ std::move(name), path });
    };

    // The real path, so the items listed are paths the deleter can open level by level without links.
    std::error_code ec;
    const auto homeTrash = ctx.xdgDataHome() / "Trash";
    const auto real = std::filesystem::canonical(homeTrash, ec);
    // canonical fails when the home Trash does not exist; the plain path is then used, and the
    // folder test below turns it down.
    const std::string home = ec ? homeTrash.string() : real.string();
    if (isOwnFolder(home, false))
        add("This Computer", home);

    const std::string uid = std::to_string(::getuid());
    const std::string mountinfo = ctx.env("SORVIK_MOUNTINFO").value_or("/proc/self/mountinfo");
    for (const auto &m : readMounts(mountinfo)) {
        // An empty top for the root gives "/.Trash" rather than "//.Trash".
        const std::string top = m.mountPoint == "/" ? std::string() : m.mountPoint;
        // A shared .Trash counts only when it is a real sticky folder, never a link.
        const std::string shared = top + "/.Trash";
        struct stat st
        {
        };
        // The sticky bit keeps users from renaming or removing each other's entries in the shared
        // folder. Both kinds of folder can exist on one mount, and then both are added.
        if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
            isOwnFolder(shared + "/" + uid, true))
            add(volumeName(m), shared + "/" + uid);
        if (isOwnFolder(top + "/.Trash-" + uid, true))
            add(volumeName(m), top + "/.Trash-" + uid);
    }
    return folders;
}

} // namespace sorvik::engine
