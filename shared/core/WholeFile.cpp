#include "shared/core/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik {
namespace {

WholeFile::Failure failureOfOpen(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return WholeFile::Failure::missing;
    case ELOOP: // a link, refused by O_NOFOLLOW
    case ENXIO: // a socket
    case ENODEV:
    case EISDIR:
        return WholeFile::Failure::notRegular;
    default:
        return WholeFile::Failure::unreadable;
    }
}

} // namespace

std::optional<WholeFile> WholeFile::read(const std::filesystem::path &path, const Options &options, Failure *failure)
{
    Failure ignored = Failure::missing;
    Failure &why = failure ? *failure : ignored;
    // Looked at first, so that a device is never opened at all (opening some has effects); the check
    // after the open covers a swap in between.
    struct stat before = {};
    const int looked = options.followLinks ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before);
    if (looked != 0) {
        why = failureOfOpen(errno);
        return std::nullopt;
    }
    if (!S_ISREG(before.st_mode)) {
        why = Failure::notRegular;
        return std::nullopt;
    }
    // Non-blocking, so that a pipe swapped in since the look above cannot hold the open.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (options.followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        why = failureOfOpen(errno);
        return std::nullopt;
    }
    WholeFile out;
    const auto fail = [&](Failure reason) {
        ::close(fd);
        why = reason;
        return std::nullopt;
    };
    if (::fstat(fd, &out.info) != 0)
        return fail(Failure::unreadable);
    if (!S_ISREG(out.info.st_mode))
        return fail(Failure::notRegular);
    if (static_cast<std::uint64_t>(out.info.st_size) > options.maxBytes)
        return fail(Failure::tooLarge);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(Failure::unreadable);
        if (n == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (out.bytes.size() + static_cast<std::size_t>(n) > options.maxBytes)
            return fail(Failure::tooLarge);
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (options.keepOpen)
        out.held = std::shared_ptr<const void>(nullptr, [fd](const void *) { ::close(fd); });
    else
        ::close(fd);
    return out;
}

std::optional<WholeFile> WholeFile::read(const std::filesystem::path &path)
{
    return read(path, Options {});
}

} // namespace sorvik
