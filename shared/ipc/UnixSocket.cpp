/*
 * Owns a Unix stream socket descriptor and wraps connecting, sending and asking who is on the
 * other end. A negative descriptor means none. Failed system calls come back as an empty socket,
 * an empty optional or false, not as exceptions.
 */
#include "shared/ipc/UnixSocket.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace sorvik {

UnixSocket &UnixSocket::operator=(UnixSocket &&other) noexcept
{
    // Self-assignment would otherwise close the descriptor and lose it.
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

int UnixSocket::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UnixSocket::reset()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::optional<sockaddr_un> UnixSocket::address(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPathBytes)
        return std::nullopt;
    sockaddr_un addr;
    // Zeroing first leaves the bytes after the copied path at 0, since the view itself brings no
    // terminator.
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return addr;
}

UnixSocket UnixSocket::stream()
{
    return UnixSocket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

UnixSocket UnixSocket::connectTo(std::string_view path)
{
    const auto addr = address(path);
    if (!addr)
        return {};
    UnixSocket socket = stream();
    if (!socket.isValid())
        return {};
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&*addr), sizeof *addr) != 0)
        return {};
    return socket;
}

std::optional<UnixSocket::Peer> UnixSocket::peer() const
{
    ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return std::nullopt;
    return Peer { cred.pid, cred.uid };
}

bool UnixSocket::peerIsSameUser() const
{
    const auto p = peer();
    return p && p->uid == ::geteuid();
}

bool UnixSocket::sendAll(std::string_view bytes) const
{
    while (!bytes.empty()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void UnixSocket::shutdownBoth() const
{
    // Wakes a thread blocked reading this socket but leaves the descriptor open; reset closes it.
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

} // namespace sorvik
