/*
 * Answers each question with one small system query or a look at data the caller already has, and
 * keeps no state between calls. A query that fails reads as "no" or as an empty optional, so a
 * negative answer may also mean that the kernel could not be asked.
 */
#include "engine/scan/Btrfs.h"

#include <cstring>
#include <linux/btrfs.h>
#include <linux/btrfs_tree.h>
#include <linux/magic.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/vfs.h>

namespace sorvik::engine {

bool Btrfs::isBtrfs(int fd)
{
    struct statfs fs
    {
    };
    return ::fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == BTRFS_SUPER_MAGIC;
}

std::optional<Btrfs::Fsid> Btrfs::fsid(int fd)
{
    if (!isBtrfs(fd))
        return std::nullopt;
    btrfs_ioctl_fs_info_args info {};
    if (::ioctl(fd, BTRFS_IOC_FS_INFO, &info) != 0)
        return std::nullopt;
    Fsid id {};
    static_assert(sizeof(info.fsid) == sizeof(Fsid));
    std::memcpy(id.data(), info.fsid, id.size());
    return id;
}

// Looks at the type and inode number alone: btrfs gives every subvolume root this number, but
// elsewhere an ordinary folder may have it.
bool Btrfs::isSubvolumeRoot(const struct stat &st)
{
    return S_ISDIR(st.st_mode) && st.st_ino == BTRFS_FIRST_FREE_OBJECTID;
}

bool Btrfs::isReadOnly(int fd)
{
    std::uint64_t flags = 0;
    return ::ioctl(fd, BTRFS_IOC_SUBVOL_GETFLAGS, &flags) == 0 && (flags & BTRFS_SUBVOL_RDONLY) != 0;
}

bool Btrfs::compresses(const std::string &options)
{
    std::istringstream in(options);
    std::string option;
    while (std::getline(in, option, ',')) {
        // For "rw,compress=zstd:3" the second option splits at 8 into "compress" and "zstd:3".
        // Without '=' this is npos, and substr then takes the whole option as the name.
        const auto value = option.find('=');
        const std::string name = option.substr(0, value);
        if (name != "compress" && name != "compress-force")
            continue;
        // "compress=no" turns it off; a bare "compress" means zlib.
        return value == std::string::npos || option.compare(value + 1, 2, "no") != 0;
    }
    return false;
}

} // namespace sorvik::engine
