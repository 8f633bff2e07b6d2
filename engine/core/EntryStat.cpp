/*
 * Fills an EntryStat from one statx call, by name in a folder or from an open descriptor, so that
 * a walk can compare an entry with its folder's device and mount through startsMount.
 */
#include "engine/core/EntryStat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace sorvik::engine {

namespace {

bool fill(int dirFd, const char *name, int flags, EntryStat &out)
{
    struct statx sx = {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return false;
    struct stat &st = out.st;
    st = {};
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_blksize = sx.stx_blksize;
    st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    st.st_atim = { sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec };
    st.st_mtim = { sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec };
    st.st_ctim = { sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec };
    // The mask tells whether the kernel filled the field in; 0 stands for unknown.
    out.mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    out.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

} // namespace

bool EntryStat::at(int dirFd, const char *name, EntryStat &out)
{
    return fill(dirFd, name, 0, out);
}

bool EntryStat::of(int fd, EntryStat &out)
{
    // With AT_EMPTY_PATH the empty name means the descriptor itself.
    return fill(fd, "", AT_EMPTY_PATH, out);
}

bool EntryStat::startsMount(dev_t folderDevice, std::uint64_t folderMount) const
{
    // Ids count only when both are known: 0 against 31 proves nothing, 30 against 31 is another
    // mount.
    return st.st_dev != folderDevice || mountRoot || (mountId != 0 && folderMount != 0 && mountId != folderMount);
}

} // namespace sorvik::engine
