#pragma once
// Which processes hold the far end of a local stream connection. The kernel names the inode of the
// socket at the other end (sock_diag); /proc/<pid>/fd shows every descriptor open on it. A socket can be
// handed on, by fork or by descriptor passing, after its process connected: this tells who holds it now.
// Reading other users' descriptor tables needs root, as the installed helper has.

#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace sorvik {

class SocketHolders
{
public:
    // The inode of the socket at the other end of the connection on fd; none when the kernel does not tell.
    static std::optional<ino_t> peerInode(int fd);

    // The processes with a descriptor open on the socket of that inode; none when the process table
    // cannot be listed. A process whose table cannot be read is left out.
    static std::optional<std::vector<pid_t>> of(ino_t socketInode, const std::filesystem::path &procRoot);
};

} // namespace sorvik
