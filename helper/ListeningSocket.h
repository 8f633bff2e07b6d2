#pragma once
// The socket the helper accepts callers on: the one systemd hands over through socket activation
// (LISTEN_PID and LISTEN_FDS, first descriptor 3), or, in the test build, one bound at a given path.

#include "shared/ipc/UnixSocket.h"

#include <string>

namespace sorvik {

struct ListeningSocket
{
    // Invalid, with problem set, when systemd passed no listening stream socket to this process.
    static UnixSocket fromSystemd(std::string &problem);
    // Replaces whatever lies at path; readable and writable by everyone, as systemd's is.
    static UnixSocket bindAt(const std::string &path, std::string &problem);
};

} // namespace sorvik
