#include "engine/core/FileUtil.h"

#include "shared/core/WholeFile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sorvik::engine {
namespace fs = std::filesystem;

std::optional<std::string> readWholeFile(const fs::path &path)
{
    // Menu entries and shell profiles are often links (Flatpak's exports, dotfiles kept elsewhere).
    auto file = WholeFile::read(path, { .followLinks = true });
    if (!file)
        return std::nullopt;
    return std::move(file->bytes);
}

bool writeFileAtomically(const fs::path &requested, std::string_view contents, mode_t newFileMode)
{
    // A linked file (dotfiles kept in a repository) is replaced at its real place, so the link survives.
    fs::path path = requested;
    struct stat linkStat
    {
    };
    if (::lstat(requested.c_str(), &linkStat) == 0 && S_ISLNK(linkStat.st_mode)) {
        std::error_code ec;
        path = fs::canonical(requested, ec);
        if (ec)
            return false;
    }
    struct stat old
    {
    };
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    const mode_t mode = hadFile ? (old.st_mode & 07777) : newFileMode;

    std::random_device random;
    const fs::path temp = path.parent_path() / ("." + path.filename().string() + ".sorvik-" + std::to_string(random()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    bool ok = true;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // A replaced file keeps its mode exactly; a new one gets what the user's umask allows of newFileMode.
    ok = ok && (!hadFile || ::fchmod(fd, mode) == 0) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && hadFile && ::geteuid() == 0) {
        // Root keeps the replaced file's owner where it can; a file left to root beats losing its contents.
        [[maybe_unused]] const int kept = ::chown(temp.c_str(), old.st_uid, old.st_gid);
    }
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

namespace {

// The folder that holds path, opened level by level without following links, for paths longer than
// the system opens by name; AT_FDCWD for the others. *name receives the last part.
int parentOf(const std::string &path, std::string &name)
{
    if (path.size() < PATH_MAX) {
        name = path;
        return AT_FDCWD;
    }
    int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 1;
    while (dir >= 0) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            name = path.substr(start);
            return dir;
        }
        const std::string part = path.substr(start, slash - start);
        const int next =
            part.empty() ? ::dup(dir) : ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(dir);
        dir = next;
        start = slash + 1;
    }
    return -1;
}

} // namespace

int openRegularFile(const std::string &path, struct stat *st)
{
    std::string name;
    const int dir = parentOf(path, name);
    if (dir < 0 && dir != AT_FDCWD)
        return -1;
    struct stat before
    {
    }, after {};
    int fd = -1;
    if (::fstatat(dir, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(before.st_mode)) {
        // Non-blocking, so that a file swapped for a pipe since the look above cannot hold the open.
        constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        fd = ::openat(dir, name.c_str(), kFlags | O_NOATIME);
        if (fd < 0 && errno == EPERM) // O_NOATIME is only for files of our own
            fd = ::openat(dir, name.c_str(), kFlags);
    }
    if (dir != AT_FDCWD)
        ::close(dir);
    if (fd >= 0 &&
        (::fstat(fd, &after) != 0 || !S_ISREG(after.st_mode) || after.st_ino != before.st_ino ||
         after.st_dev != before.st_dev)) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0 && st)
        *st = after;
    return fd;
}

void removeStaleTemporaries(const fs::path &file)
{
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size())
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

bool sharesExtents(int fd)
{
    constexpr unsigned kExtents = 32;
    std::vector<char> buf(sizeof(fiemap) + kExtents * sizeof(fiemap_extent), 0);
    auto *map = reinterpret_cast<fiemap *>(buf.data());
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = kExtents;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0)
        return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
        if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
            return true;
    }
    return false;
}

bool sharesExtents(const std::string &path)
{
    const int fd = openRegularFile(path);
    if (fd < 0)
        return false;
    const bool shared = sharesExtents(fd);
    ::close(fd);
    return shared;
}

} // namespace sorvik::engine
