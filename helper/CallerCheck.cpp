/*
 * Identifies the process behind a local socket and refuses it unless it and the holders of its
 * socket end run the installed app. admit() and check() both go through examine(), which reads the
 * start time, lets refusal() test user, program and environment, lets foreignHolder() test the
 * socket's holders, then reads the start time again. The Peer from admit() must be kept and given
 * to check(), which compares later requests with it. A refusal travels back as the string
 * alternative, and a fact that cannot be read is a refusal too.
 */
#include "helper/CallerCheck.h"

#include "helper/SocketHolders.h"
#include "system/ProcDirectory.h"
#include "system/ProcessStat.h"

#include <array>
#include <charconv>
#include <string_view>
#include <sys/stat.h>

namespace sorvik {
namespace {

// The real and effective user ids of the "Uid:" line of a status file.
std::optional<std::pair<uid_t, uid_t>> userIDs(std::string_view status)
{
    // The leading newline ties the match to the start of a line; the 5 added below skips it and
    // "Uid:".
    const auto at = status.find("\nUid:");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::array<uid_t, 2> ids {};
    const char *p = status.data() + at + 5;
    const char *end = status.data() + status.size();
    // from_chars does not skip blanks, so they are stepped over first. "Uid:\t1000\t0\t0\t0" gives
    // 1000 and 0: the real id comes first, then the effective one, and the rest is not read.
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

// An inode number is unique only within its device, so both are compared.
struct FileID
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileID &) const = default;
};

// stat follows links, so for /proc/<pid>/exe this is the file the process runs, even if its path
// now names another one.
std::optional<FileID> fileID(const std::filesystem::path &path)
{
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileID { st.st_dev, st.st_ino };
}

// The variable of an environment block (NUL-separated "NAME=value" strings) that loads code of its
// own into a program at start, or none.
std::optional<std::string_view> codeLoader(std::string_view environment)
{
    // Each round takes one entry and removes it with its NUL; a last entry without a NUL ends the
    // loop.
    while (!environment.empty()) {
        const auto end = environment.find('\0');
        const std::string_view entry = environment.substr(0, end);
        for (const std::string_view name : { std::string_view("LD_PRELOAD="), std::string_view("LD_AUDIT=") }) {
            // An empty value, as in "LD_PRELOAD=", loads nothing and is passed over. The returned
            // name lacks the "=" and points into a literal, so it outlives the environment text.
            if (entry.size() > name.size() && entry.starts_with(name))
                return name.substr(0, name.size() - 1);
        }
        if (end == std::string_view::npos)
            break;
        environment.remove_prefix(end + 1);
    }
    return std::nullopt;
}

} // namespace

CallerCheck::CallerCheck(std::string appProgram, std::filesystem::path procRoot)
    : m_appProgram(std::move(appProgram))
    , m_procRoot(std::move(procRoot))
{ }

std::variant<CallerCheck::Peer, std::string> CallerCheck::admit(const UnixSocket &connection) const
{
    return examine(connection, std::nullopt);
}

std::variant<HelperRequests::Caller, std::string> CallerCheck::check(const UnixSocket &connection,
                                                                     const Peer &admitted) const
{
    auto examined = examine(connection, admitted);
    if (auto *refused = std::get_if<std::string>(&examined))
        return std::move(*refused);
    const Peer &peer = std::get<Peer>(examined);
    // The descriptor is only lent: the connection must stay open for as long as the Caller is
    // used.
    return HelperRequests::Caller { peer.pid, peer.startTime, peer.uid, connection.fd() };
}

std::variant<CallerCheck::Peer, std::string> CallerCheck::examine(const UnixSocket &connection,
                                                                  const std::optional<Peer> &admitted) const
{
    const auto credentials = connection.peer();
    // A peer in another pid namespace shows as pid 0: it cannot be looked at, so it cannot pass.
    if (!credentials || credentials->pid <= 0)
        return std::string("the caller's process cannot be seen");
    const ProcDirectory proc(m_procRoot);
    const auto before = ProcessStat::read(proc, credentials->pid);
    if (!before)
        return std::string("the caller's process has ended");
    // The program's device and inode stay 0 until refusal() has accepted the process and filled
    // them in.
    Peer peer { credentials->pid, before->startTime, credentials->uid, 0, 0 };
    if (admitted && peer.startTime != admitted->startTime)
        return std::string("the caller's process is not the one that connected");
    if (auto refused = refusal(proc, peer, admitted))
        return *refused;
    if (auto refused = foreignHolder(connection))
        return *refused;
    // What was read under /proc/<pid> was found by number alone. The same start time before and
    // after shows that one process held the number throughout; 5000 before and 7300 after means
    // the pid was reused.
    const auto after = ProcessStat::read(proc, peer.pid);
    if (!after || after->startTime != before->startTime)
        return std::string("the caller's process changed while it was checked");
    return peer;
}

std::optional<std::string> CallerCheck::refusal(const ProcDirectory &proc, Peer &peer,
                                                const std::optional<Peer> &admitted) const
{
    std::array<char, 4096> buffer;
    const auto status = proc.read(std::to_string(peer.pid) + "/status", buffer);
    const auto ids = status ? userIDs(*status) : std::nullopt;
    if (!ids)
        return "the caller's user cannot be read";
    // Both ids must match the connection's user, so real 1000 with effective 0 is refused for a
    // connection of user 1000.
    if (ids->first != peer.uid || ids->second != peer.uid)
        return "the caller now runs as another user";
    const auto app = fileID(m_appProgram);
    const auto program = fileID(m_procRoot / std::to_string(peer.pid) / "exe");
    // Without the test of app, two files that both cannot be read would compare as equal. Passing
    // here also means that program has a value, which the lines below rely on. The path is looked
    // up anew each time, so a process still running a replaced app file is refused.
    if (!app || program != app)
        return "the caller is not " + m_appProgram;
    // The same file as at accept: a process that execs the app after connecting is still what connected.
    if (admitted && (program->device != admitted->programDevice || program->inode != admitted->programInode))
        return "the caller runs another program than when it connected";
    // Code loaded into the app at start runs as the app; the password question stays the gate, and
    // such a caller is not let as far as it.
    const auto environment = proc.readAll(std::to_string(peer.pid) + "/environ");
    if (!environment)
        return "the caller's environment cannot be read";
    if (const auto loader = codeLoader(*environment))
        return "the caller's environment sets " + std::string(*loader);
    peer.programDevice = program->device;
    peer.programInode = program->inode;
    return std::nullopt;
}

std::optional<std::string> CallerCheck::foreignHolder(const UnixSocket &connection) const
{
    const auto far = SocketHolders::peerInode(connection.fd());
    const auto holders = far ? SocketHolders::of(*far, m_procRoot) : std::nullopt;
    if (!holders)
        return "the holders of the caller's connection cannot be told";
    const auto app = fileID(m_appProgram);
    for (const pid_t holder : *holders) {
        // A holder that ended after the list was made has no readable program, which differs from
        // the app and so refuses the caller.
        if (!app || fileID(m_procRoot / std::to_string(holder) / "exe") != app)
            return "process " + std::to_string(holder) + " holds the caller's connection and is not " + m_appProgram;
    }
    return std::nullopt;
}

} // namespace sorvik
