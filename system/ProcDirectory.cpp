/*
 * Keeps one descriptor on the process table's root and opens entries relative to it. The
 * constructor opens it and the destructor closes it, while each listing or read opens and closes a
 * descriptor of its own, so calls share no file position. A root that cannot be opened does not
 * throw: the descriptor stays negative and relative lookups give none.
 */
#include "system/ProcDirectory.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

// Reads until the end of the file or of the buffer; -1 on an error.
ssize_t readFully(int fd, char *data, std::size_t size)
{
    std::size_t total = 0;
    // A read may return less than asked before the end of the file, so only 0 counts as the end.
    // An interrupted call is repeated.
    while (total < size) {
        const ssize_t n = ::read(fd, data + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

} // namespace

ProcDirectory::ProcDirectory(const std::filesystem::path &root)
    : m_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{ }

ProcDirectory::~ProcDirectory()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::vector<std::int32_t>> ProcDirectory::pids() const
{
    if (m_fd < 0)
        return std::nullopt;
    // A directory stream of its own, so the listing starts at the beginning every time.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    DIR *dir = ::fdopendir(fd);
    // On success the stream owns fd and closedir closes it; only on failure must it be closed
    // here.
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::int32_t> out;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        std::int32_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must parse, so "1234" is kept while "self" and "12a" are dropped.
        if (error == std::errc() && end == name.data() + name.size())
            out.push_back(pid);
    }
    ::closedir(dir);
    return out;
}

std::optional<std::string_view> ProcDirectory::read(const std::string &relative, std::span<char> buffer,
                                                    uid_t *owner) const
{
    const int fd = ::openat(m_fd, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    // Asking the open descriptor ties the owner to the very file that is read, even if the pid is
    // reused meanwhile.
    if (owner && ::fstat(fd, &info) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const ssize_t n = readFully(fd, buffer.data(), buffer.size());
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    if (owner)
        *owner = info.st_uid;
    // The view points into the caller's buffer and lasts no longer than its contents. A longer
    // file is cut at the buffer's size without notice.
    return std::string_view(buffer.data(), static_cast<std::size_t>(n));
}

std::optional<std::string> ProcDirectory::readAll(const std::string &relative) const
{
    const int fd = ::openat(m_fd, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = readFully(fd, chunk, sizeof chunk);
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(chunk, static_cast<std::size_t>(n));
        // A short chunk means the end. A file of exactly 4096 bytes takes a second round, which
        // appends nothing and stops.
        if (static_cast<std::size_t>(n) < sizeof chunk)
            break;
    }
    ::close(fd);
    return out;
}

std::optional<std::string> ProcDirectory::readLink(const std::string &relative) const
{
    char target[4096];
    const ssize_t n = ::readlinkat(m_fd, relative.c_str(), target, sizeof target);
    // readlinkat adds no terminator and cuts long targets silently, so a full buffer is treated as
    // cut off; the longest accepted target has 4095 bytes.
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
        return std::nullopt;
    return std::string(target, static_cast<std::size_t>(n));
}

} // namespace sorvik
