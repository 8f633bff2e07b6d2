/*
 * Provides the listening socket, either by checking and taking over the descriptor passed by
 * systemd or by binding a path. Both ways report failure by an invalid socket and a text in
 * problem.
 */
#include "helper/ListeningSocket.h"

#include "shared/text/WholeNumber.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

constexpr int kFirstPassedFd = 3;

std::optional<long> number(const char *text)
{
    return text ? wholeNumber<long>(text) : std::nullopt;
}

// Being a stream socket is not enough: SO_ACCEPTCONN tells one that listens from one that is
// connected, and the family must be AF_UNIX. getsockopt writes to length, so it is set again
// before each call.
bool isListeningStream(int fd)
{
    int type = 0, listening = 0, family = 0;
    socklen_t length = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return false;
    length = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening == 0)
        return false;
    length = sizeof family;
    return ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &family, &length) == 0 && family == AF_UNIX;
}

} // namespace

UnixSocket ListeningSocket::fromSystemd(std::string &problem)
{
    const auto pid = number(std::getenv("LISTEN_PID"));
    const auto count = number(std::getenv("LISTEN_FDS"));
    // The variables are for this process only: children must not take them for their own.
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    // A LISTEN_PID of another process means the variables were merely inherited. Exactly one
    // descriptor is accepted, so number 3 is the only candidate.
    if (!pid || *pid != ::getpid() || !count || *count != 1) {
        problem = "systemd passed no socket; start the helper through disk-sorvik-helper.socket";
        return {};
    }
    // The variables only claim that descriptor 3 is a socket, so the descriptor itself is asked
    // before it is used.
    if (!isListeningStream(kFirstPassedFd)) {
        problem = "the passed descriptor is not a listening local stream socket";
        return {};
    }
    ::fcntl(kFirstPassedFd, F_SETFD, FD_CLOEXEC);
    return UnixSocket(kFirstPassedFd);
}

UnixSocket ListeningSocket::bindAt(const std::string &path, std::string &problem)
{
    const auto address = UnixSocket::address(path);
    UnixSocket socket = UnixSocket::stream();
    if (!address || !socket.isValid()) {
        problem = "no socket can be made at " + path;
        return {};
    }
    ::unlink(path.c_str());
    // bind fails on a path that exists, hence the unlink before it. The umask can narrow the mode
    // bind gives the file, so chmod sets it, and it does so before listen, when no client can
    // connect yet. The first step that fails leaves its errno for the message.
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0 ||
        ::chmod(path.c_str(), 0666) != 0 || ::listen(socket.fd(), SOMAXCONN) != 0) {
        problem = "can't listen at " + path + ": " + std::strerror(errno);
        return {};
    }
    return socket;
}

} // namespace sorvik
