#pragma once
// Decides whether the process at the other end of a connection may use the helper: it must run the
// installed app itself (the same file, by device and inode), still as the user that connected, and be
// the same process (same start time) from the first look to the last, so a reused pid cannot pass.
// The caller is taken as it was when the helper accepted the connection, and every later request is
// held to that: a process that connects and then execs the app is refused. Every process that holds
// the caller's end of the connection must run the app too, so a socket handed on to a child before the
// helper accepted it (socket activation accepts late) cannot pass for the app. A caller started with code
// of its own loaded into it (LD_PRELOAD, LD_AUDIT in its environment) is refused.

#include "shared/helper/HelperRequests.h"
#include "shared/ipc/UnixSocket.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>

namespace sorvik {

class ProcDirectory;

class CallerCheck
{
public:
    // The caller as it was when its connection was accepted.
    struct Peer
    {
        pid_t pid = 0;
        std::uint64_t startTime = 0; // clock ticks after boot, from /proc/<pid>/stat
        uid_t uid = 0;
        dev_t programDevice = 0;
        ino_t programInode = 0;
    };

    explicit CallerCheck(std::string appProgram, std::filesystem::path procRoot = "/proc");

    // At accept: the caller, or why it is refused.
    std::variant<Peer, std::string> admit(const UnixSocket &connection) const;
    // At every request: the caller as the authorisation needs it, or why it is refused. The process,
    // its user and its program must still be those admitted.
    std::variant<HelperRequests::Caller, std::string> check(const UnixSocket &connection, const Peer &admitted) const;

private:
    std::variant<Peer, std::string> examine(const UnixSocket &connection, const std::optional<Peer> &admitted) const;
    std::optional<std::string> refusal(const ProcDirectory &proc, Peer &peer,
                                       const std::optional<Peer> &admitted) const;
    std::optional<std::string> foreignHolder(const UnixSocket &connection) const;

    std::string m_appProgram;
    std::filesystem::path m_procRoot;
};

} // namespace sorvik
