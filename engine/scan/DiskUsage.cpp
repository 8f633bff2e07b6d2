/*
 * Measures by recursion, depth first: measure() looks at the item itself and, for a folder, hands
 * an open descriptor to walk(), which calls itself for subfolders. Both add bytes through count(),
 * which fills the caller's Usage and the running totals together. The set of linked inodes and the
 * totals live as long as the object, so items measured one after another share them.
 */
#include "engine/scan/DiskUsage.h"

#include "engine/core/EntryStat.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

void DiskUsage::count(std::uint64_t device, std::uint64_t inode, std::uint64_t links, std::uint64_t bytes, Usage &usage)
{
    // Only inodes with several names enter the set, which keeps it small. A second name adds no
    // bytes, though the callers still count it as a file.
    if (links > 1 && !m_linked.emplace(device, inode).second)
        return;
    usage.allocatedBytes += bytes;
    m_bytesSeen += bytes;
}

Usage DiskUsage::measure(const std::string &path)
{
    Usage usage;
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return usage;
    usage.exists = true;
    // Whole milliseconds: 12 s and 345678901 ns give 12345.
    usage.modifiedUnixMs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    usage.isSymlink = S_ISLNK(st.st_mode);
    usage.isDirectory = S_ISDIR(st.st_mode);
    // A folder is passed as having one link, since its link count can reflect its subfolders
    // rather than further names.
    count(st.st_dev, st.st_ino, usage.isDirectory ? 1 : st.st_nlink, static_cast<std::uint64_t>(st.st_blocks) * 512,
          usage);
    if (!usage.isDirectory) {
        usage.files = 1;
        ++m_filesSeen;
        return usage;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return usage;
    EntryStat opened;
    // The path may have come to name another folder since lstat, so the walk starts only if the
    // descriptor shows the same inode and device.
    if (EntryStat::of(fd, opened) && opened.st.st_ino == st.st_ino && opened.st.st_dev == st.st_dev)
        walk(fd, st.st_dev, opened.mountId, usage); // walk takes the descriptor
    else
        ::close(fd);
    return usage;
}

// Reads one folder and everything below it; takes ownership of dirFd.
bool DiskUsage::walk(int dirFd, dev_t device, std::uint64_t mount, Usage &usage)
{
    // On success the stream owns dirFd and closedir closes it; until then the number still serves
    // the lookups relative to this folder.
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        // True means "carry on": a folder that cannot be listed is left out without ending the
        // walk of its siblings.
        return true;
    }
    ++m_foldersRead;
    ++usage.directories;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        EntryStat at;
        if (!EntryStat::at(dirFd, entry->d_name, at) || (S_ISDIR(at.st.st_mode) && at.startsMount(device, mount)) ||
            at.st.st_dev != device)
            continue;
        const struct stat &st = at.st;
        if (!S_ISDIR(st.st_mode)) {
            ++usage.files;
            ++m_filesSeen;
            count(st.st_dev, st.st_ino, st.st_nlink, static_cast<std::uint64_t>(st.st_blocks) * 512, usage);
            continue;
        }
        // Counted before the open, so a subfolder that cannot be opened still adds its own blocks,
        // but not to usage.directories.
        count(st.st_dev, st.st_ino, 1, static_cast<std::uint64_t>(st.st_blocks) * 512, usage);
        const int child = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        // The child call closes its descriptor itself. False passes up through every level, each
        // closing its own stream.
        if (!walk(child, device, mount, usage)) {
            ::closedir(dir);
            return false;
        }
    }
    ::closedir(dir);
    // Reached once the subfolders are done, so the callback sees totals that include them, and
    // hears of the deepest folders first.
    if (m_stopped || (onFolder && !onFolder(*this))) {
        m_stopped = true;
        return false;
    }
    return true;
}

} // namespace sorvik::engine
