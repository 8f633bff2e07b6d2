#pragma once
// Decides whether the process at the other end of a connection may use the helper: it must run the
// installed app itself (the same file, by device and inode), still as the user that connected, and be
// the same process (same start time) from the first look to the last, so a reused pid cannot pass.

#include "shared/helper/HelperRequests.h"
#include "shared/ipc/UnixSocket.h"

#include <filesystem>
#include <string>
#include <variant>

namespace sorvik {

class ProcDirectory;

class CallerCheck
{
public:
    explicit CallerCheck(std::string appProgram, std::filesystem::path procRoot = "/proc");

    // The caller as the authorisation needs it, or why it is refused.
    std::variant<HelperRequests::Caller, std::string> check(const UnixSocket &connection) const;

private:
    std::optional<std::string> refusal(const ProcDirectory &proc, pid_t pid, uid_t uid) const;

    std::string m_appProgram;
    std::filesystem::path m_procRoot;
};

} // namespace sorvik
