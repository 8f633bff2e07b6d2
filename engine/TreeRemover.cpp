/*
 * Measures and deletes folder trees through open directory descriptors, so each name is resolved
 * against the folder already open. forEachEntry lists one level; sizeBelow and removeBelow recurse
 * through it, and a folder is emptied before it is unlinked. The public functions open the
 * starting point, take its device as the boundary and, for removals, fill a RemovalTally that
 * carries on past single failures.
 */
#include "engine/TreeRemover.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik::engine {

namespace {

template<typename Visit>
void forEachEntry(int dirFd, Visit visit)
{
    // fdopendir takes over the descriptor and closedir closes it, so a copy keeps the caller's
    // dirFd open. Both share one read position: a second listing through the same dirFd would
    // start where the first ended.
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            visit(name);
    }
    ::closedir(dir);
}

std::uint64_t sizeBelow(int dirFd, dev_t device)
{
    std::uint64_t total = 0;
    forEachEntry(dirFd, [&](const std::string &name) {
        struct stat st{};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device)
            return;
        // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks
        // are 4096 bytes.
        total += static_cast<std::uint64_t>(st.st_blocks) * 512;
        if (!S_ISDIR(st.st_mode))
            return;
        const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            return;
        total += sizeBelow(child, device);
        ::close(child);
    });
    return total;
}

void removeBelow(int dirFd, dev_t device, RemovalTally &tally)
{
    forEachEntry(dirFd, [&](const std::string &name) {
        struct stat st{};
        // An entry that vanished or lies on another device is passed over without being counted
        // here. A subfolder that still holds one then fails its own unlink, and that failure is
        // counted.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device)
            return;
        const auto bytes = static_cast<std::uint64_t>(st.st_blocks) * 512;
        if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                struct stat opened{};
                // The folder we opened must be the one we looked at.
                if (::fstat(child, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev)
                    removeBelow(child, device, tally);
                ::close(child);
            }
        }
        // AT_REMOVEDIR takes only an empty folder, so one that couldn't be opened or emptied
        // counts as a failure itself, on top of those inside it.
        if (::unlinkat(dirFd, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0) {
            tally.bytes += bytes;
        } else {
            ++tally.failed;
            // Keeps the first error, since later ones may only be ENOTEMPTY from the folders above
            // it.
            if (!tally.firstErrno)
                tally.firstErrno = errno;
        }
    });
}

// Opens an absolute folder path one level at a time without following links; -1 with errno set on failure.
int openFolderNoFollow(const std::filesystem::path &path)
{
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto &part : path.relative_path()) {
        if (fd < 0)
            return -1;
        if (part.empty() || part == ".")
            continue;
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may overwrite errno, and the caller needs the one from openat.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

} // namespace

// Gives 0 when path can't be opened as a folder, which includes a link or a plain file. The
// folder's own blocks are not counted.
std::uint64_t treeAllocatedBytes(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st{};
    std::uint64_t total = 0;
    if (::fstat(fd, &st) == 0)
        total = sizeBelow(fd, st.st_dev);
    ::close(fd);
    return total;
}

RemovalTally emptyFolder(const std::filesystem::path &path)
{
    RemovalTally tally;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A missing folder has nothing to empty, so it is no failure.
        if (errno != ENOENT) {
            tally.failed = 1;
            tally.firstErrno = errno;
        }
        return tally;
    }
    struct stat st{};
    if (::fstat(fd, &st) == 0)
        removeBelow(fd, st.st_dev, tally);
    ::close(fd);
    return tally;
}

RemovalTally removePath(const std::filesystem::path &path)
{
    RemovalTally tally;
    const std::filesystem::path normal = path.lexically_normal();
    const std::string name = normal.filename().string();
    // A trailing slash leaves an empty filename, so "/a/b/" is refused just as "/" is.
    if (!normal.is_absolute() || name.empty() || name == "." || name == "..") {
        tally.failed = 1;
        tally.firstErrno = EINVAL;
        return tally;
    }
    const int parent = openFolderNoFollow(normal.parent_path());
    if (parent < 0) {
        tally.failed = 1;
        tally.firstErrno = errno;
        return tally;
    }
    struct stat st{};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        tally.failed = 1;
        tally.firstErrno = errno;
        ::close(parent);
        return tally;
    }
    if (S_ISDIR(st.st_mode)) {
        const int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened{};
        // On a mismatch nothing inside is touched, and the unlink below then fails unless the
        // folder is already empty.
        if (child >= 0 && ::fstat(child, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev)
            removeBelow(child, st.st_dev, tally);
        if (child >= 0)
            ::close(child);
    }
    if (::unlinkat(parent, name.c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0) {
        tally.bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
    } else {
        ++tally.failed;
        if (!tally.firstErrno)
            tally.firstErrno = errno;
    }
    ::close(parent);
    return tally;
}

} // namespace sorvik::engine
