#pragma once
// An owned Unix-domain stream socket descriptor with the few operations both ends of our local sockets
// need: addressing by path, connecting, the peer's credentials, and writes that never raise SIGPIPE.

#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

namespace sorvik {

class UnixSocket
{
public:
    // The longest socket path: the address field less its terminating zero (107 bytes on Linux).
    static constexpr std::size_t kMaxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

    UnixSocket() = default;
    explicit UnixSocket(int fd)
        : m_fd(fd)
    { }
    ~UnixSocket() { reset(); }
    UnixSocket(UnixSocket &&other) noexcept
        : m_fd(other.release())
    { }
    UnixSocket &operator=(UnixSocket &&other) noexcept;
    UnixSocket(const UnixSocket &) = delete;
    UnixSocket &operator=(const UnixSocket &) = delete;

    int fd() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release();
    void reset();

    // A zero-filled address for path; none when the path is empty or longer than kMaxPathBytes.
    static std::optional<sockaddr_un> address(std::string_view path);
    // A new close-on-exec stream socket; invalid when the system refuses one.
    static UnixSocket stream();
    // A socket connected to path; invalid when nothing accepts there.
    static UnixSocket connectTo(std::string_view path);

    // The connected peer's process id and user id; none when the system does not tell.
    struct Peer
    {
        pid_t pid = 0;
        uid_t uid = 0;
    };
    std::optional<Peer> peer() const;
    // True when the peer runs as the same user as this process.
    bool peerIsSameUser() const;

    // Writes every byte, resuming after partial writes and EINTR; false when the rest could not be
    // written. A departed peer gives false, never SIGPIPE.
    bool sendAll(std::string_view bytes) const;
    // Ends both directions; the descriptor stays open.
    void shutdownBoth() const;

private:
    int m_fd = -1;
};

} // namespace sorvik
