#include "shared/core/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvik {

std::optional<WholeFile> WholeFile::read(const std::filesystem::path &path, bool keepOpen)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    WholeFile out;
    if (::fstat(fd, &out.info) != 0 || !S_ISREG(out.info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (keepOpen)
        out.held = std::shared_ptr<const void>(nullptr, [fd](const void *) { ::close(fd); });
    else
        ::close(fd);
    return out;
}

} // namespace sorvik
