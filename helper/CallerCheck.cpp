#include "helper/CallerCheck.h"

#include "system/ProcDirectory.h"
#include "system/ProcessStat.h"

#include <array>
#include <charconv>
#include <sys/stat.h>

namespace sorvik {
namespace {

// The real and effective user ids of the "Uid:" line of a status file.
std::optional<std::pair<uid_t, uid_t>> userIDs(std::string_view status)
{
    const auto at = status.find("\nUid:");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::array<uid_t, 2> ids {};
    const char *p = status.data() + at + 5;
    const char *end = status.data() + status.size();
    for (uid_t &id : ids) {
        while (p < end && (*p == '\t' || *p == ' '))
            ++p;
        const auto [next, error] = std::from_chars(p, end, id);
        if (error != std::errc())
            return std::nullopt;
        p = next;
    }
    return std::pair { ids[0], ids[1] };
}

bool sameFile(const std::string &a, const std::string &b)
{
    struct stat first = {}, second = {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
        first.st_ino == second.st_ino;
}

} // namespace

CallerCheck::CallerCheck(std::string appProgram, std::filesystem::path procRoot)
    : m_appProgram(std::move(appProgram))
    , m_procRoot(std::move(procRoot))
{ }

std::variant<HelperRequests::Caller, std::string> CallerCheck::check(const UnixSocket &connection) const
{
    const auto peer = connection.peer();
    // A peer in another pid namespace shows as pid 0: it cannot be looked at, so it cannot pass.
    if (!peer || peer->pid <= 0)
        return std::string("the caller's process cannot be seen");
    const ProcDirectory proc(m_procRoot);
    const auto before = ProcessStat::read(proc, peer->pid);
    if (!before)
        return std::string("the caller's process has ended");
    if (auto refused = refusal(proc, peer->pid, peer->uid))
        return *refused;
    const auto after = ProcessStat::read(proc, peer->pid);
    if (!after || after->startTime != before->startTime)
        return std::string("the caller's process changed while it was checked");
    return HelperRequests::Caller { peer->pid, before->startTime, peer->uid, connection.fd() };
}

std::optional<std::string> CallerCheck::refusal(const ProcDirectory &proc, pid_t pid, uid_t uid) const
{
    std::array<char, 4096> buffer;
    const auto status = proc.read(std::to_string(pid) + "/status", buffer);
    const auto ids = status ? userIDs(*status) : std::nullopt;
    if (!ids)
        return "the caller's user cannot be read";
    if (ids->first != uid || ids->second != uid)
        return "the caller now runs as another user";
    if (!sameFile((m_procRoot / std::to_string(pid) / "exe").string(), m_appProgram))
        return "the caller is not " + m_appProgram;
    return std::nullopt;
}

} // namespace sorvik
