#include "shared/files/MonitorLock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

// The whole file, as an open-file-description lock: it stays with the descriptor, not the process's
// other descriptors of the same file, and ends with the last close.
struct flock wholeFile(short type)
{
    struct flock region = {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    return region;
}

std::string errnoText(std::string_view what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

std::optional<pid_t> parsePid(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

// Open file, or -1, with whether some process holds a write lock on it.
struct Probe
{
    int fd = -1;
    bool held = false;
};

Probe probe(const SharedFiles &files)
{
    const auto path = files.directory / MonitorLock::fileName;
    Probe result;
    // Never waits on a pipe put in the lock's place, and looks at nothing but a regular file.
    result.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st = {};
    if (result.fd >= 0 && (::fstat(result.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(result.fd);
        result.fd = -1;
    }
    if (result.fd < 0)
        return result;
    auto region = wholeFile(F_WRLCK);
    result.held = ::fcntl(result.fd, F_OFD_GETLK, &region) == 0 && region.l_type != F_UNLCK;
    return result;
}

} // namespace

MonitorLock::MonitorLock(SharedFiles files)
    : m_files(std::move(files))
{ }

MonitorLock::~MonitorLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

MonitorLock::Claim MonitorLock::claim()
{
    if (m_fd >= 0)
        return Claim::Acquired;
    if (auto error = m_files.createDirectory()) {
        m_problem = *error;
        return Claim::Failed;
    }
    const auto path = m_files.directory / fileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_problem = errnoText("opening " + path.string(), errno);
        return Claim::Failed;
    }
    auto region = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &region) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return Claim::HeldElsewhere;
        m_problem = errnoText("locking " + path.string(), error);
        return Claim::Failed;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // Still the one monitor; only the app cannot find us to stop us.
        m_problem = errnoText("writing " + path.string(), errno);
    }
    m_fd = fd;
    return Claim::Acquired;
}

std::optional<pid_t> MonitorLock::holder(const SharedFiles &files)
{
    const auto found = probe(files);
    std::optional<pid_t> pid;
    if (found.held) {
        char text[32];
        const ssize_t n = ::pread(found.fd, text, sizeof text, 0);
        if (n > 0)
            pid = parsePid(std::string_view(text, static_cast<std::size_t>(n)));
    }
    if (found.fd >= 0)
        ::close(found.fd);
    return pid;
}

bool MonitorLock::isHeld(const SharedFiles &files)
{
    const auto found = probe(files);
    if (found.fd >= 0)
        ::close(found.fd);
    return found.held;
}

} // namespace sorvik
