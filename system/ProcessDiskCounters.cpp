#include "system/ProcessDiskCounters.h"

#include "shared/process/EngineLocation.h"
#include "shared/text/PathText.h"
#include "shared/text/WholeNumber.h"
#include "system/ProcDirectory.h"
#include "system/ProcessArguments.h"
#include "system/ProcessStat.h"
#include "system/Utf8Text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unistd.h>

namespace sorvik {
namespace {

struct DiskBytes
{
    std::uint64_t read = 0;
    std::uint64_t written = 0;
};

std::string file(std::int32_t pid, std::string_view name)
{
    std::string out = std::to_string(pid);
    out += '/';
    out += name;
    return out;
}

// The value of a "key: number" line.
std::optional<std::uint64_t> field(std::string_view text, std::string_view key)
{
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string_view::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const std::size_t start = text.find_first_not_of(' ', at + key.size());
            const std::size_t end = std::min(text.find('\n', at), text.size());
            if (start == std::string_view::npos || start > end)
                return std::nullopt;
            return wholeNumber<std::uint64_t>(text.substr(start, end - start));
        }
        at += key.size();
    }
    return std::nullopt;
}

// The process's disk counters, only for a process of user. The file belongs to the user the process
// runs as, and only its own user (or root) may read it.
std::optional<DiskBytes> readDiskBytes(const ProcDirectory &proc, std::int32_t pid, uid_t user)
{
    std::array<char, 512> buffer;
    uid_t owner = 0;
    const auto text = proc.read(file(pid, "io"), buffer, &owner);
    if (!text || owner != user)
        return std::nullopt;
    const auto read = field(*text, "read_bytes:");
    const auto written = field(*text, "write_bytes:");
    if (!read || !written)
        return std::nullopt;
    return DiskBytes { *read, *written };
}

// The cgroup path of the unified hierarchy, else the one systemd keeps on a legacy hierarchy.
std::string readCgroup(const ProcDirectory &proc, std::int32_t pid)
{
    const auto text = proc.readAll(file(pid, "cgroup"));
    if (!text)
        return {};
    std::string legacy;
    std::size_t line = 0;
    while (line < text->size()) {
        const std::size_t end = std::min(text->find('\n', line), text->size());
        const std::string_view row = std::string_view(*text).substr(line, end - line);
        if (row.starts_with("0::"))
            return Utf8Text::repaired(row.substr(3));
        if (const auto at = row.find(":name=systemd:"); at != std::string_view::npos)
            legacy = Utf8Text::repaired(row.substr(at + 14));
        line = end + 1;
    }
    return legacy;
}

// The first operand after the program's name.
std::optional<std::string> engineCommand(const std::vector<std::string> &arguments)
{
    const auto command = std::find_if(arguments.begin() + std::min<std::size_t>(1, arguments.size()), arguments.end(),
                                      [](const std::string &argument) { return !argument.starts_with('-'); });
    if (command == arguments.end())
        return std::nullopt;
    return Utf8Text::repaired(*command);
}

std::string readExecutable(const ProcDirectory &proc, std::int32_t pid)
{
    auto target = proc.readLink(file(pid, "exe"));
    if (!target)
        return {};
    // An executable replaced on disk (an upgrade) still names the program the process runs.
    constexpr std::string_view deleted = " (deleted)";
    if (target->ends_with(deleted))
        target->resize(target->size() - deleted.size());
    return Utf8Text::repaired(*target);
}

} // namespace

ProcessDiskCounters::ProcessDiskCounters(std::filesystem::path procRoot, std::optional<uid_t> user)
    : m_procRoot(std::move(procRoot))
    , m_user(user.value_or(::getuid()))
{ }

ProcessDiskCounters::Known ProcessDiskCounters::describe(const ProcDirectory &proc, std::int32_t pid,
                                                         const std::string &name, std::uint64_t startTime) const
{
    Known known;
    known.startTime = startTime;
    known.name = name;
    known.path = readExecutable(proc, pid);
    known.cgroup = readCgroup(proc, pid);
    const std::string_view executable = known.path.empty() ? name : PathText::lastComponent(known.path);
    if (ProcessArguments::isInterpreter(executable) || ProcessArguments::isInterpreter(name)) {
        if (const auto arguments = ProcessArguments::arguments(pid, m_procRoot))
            known.script = ProcessArguments::scriptName(*arguments);
    }
    // Our engine's runs are told apart by their command ("sorvik scan").
    if (executable == kEngineFileName) {
        if (const auto arguments = ProcessArguments::arguments(pid, m_procRoot))
            known.command = engineCommand(*arguments);
    }
    return known;
}

ProcessDiskCounters::Known ProcessDiskCounters::remembered(const ProcDirectory &proc, std::int32_t pid,
                                                           const Status &status)
{
    const auto it = m_known.find(pid);
    // A new start time is a new process under a reused pid; a new name, a process that ran another
    // program since it was described (a shell's child before its exec).
    if (it == m_known.end() || it->second.startTime != status.startTime || it->second.name != status.name)
        return describe(proc, pid, status.name, status.startTime);
    Known known = std::move(it->second);
    // Launchers move a new app into its scope just after starting it; look once more.
    if (!known.cgroupSettled) {
        if (auto cgroup = readCgroup(proc, pid); !cgroup.empty())
            known.cgroup = std::move(cgroup);
        known.cgroupSettled = true;
    }
    return known;
}

// The known processes that are not in pids, and every known ancestor of theirs still running.
std::unordered_set<std::int32_t> ProcessDiskCounters::parentsOfEnded(const std::vector<std::int32_t> &pids) const
{
    const std::unordered_set<std::int32_t> listed(pids.begin(), pids.end());
    std::unordered_set<std::int32_t> out;
    for (const auto &[pid, known] : m_known) {
        if (listed.contains(pid))
            continue;
        std::int32_t parent = known.parentPID;
        for (std::size_t steps = 0; steps < m_known.size() && m_known.contains(parent); ++steps) {
            if (!out.insert(parent).second)
                break;
            parent = m_known.at(parent).parentPID;
        }
    }
    return out;
}

std::vector<ProcessSample> ProcessDiskCounters::sample()
{
    const ProcDirectory proc(m_procRoot);
    const auto pids = proc.pids();
    if (!pids)
        return {};
    const auto mustRead = parentsOfEnded(*pids);
    std::unordered_map<std::int32_t, Known> next;
    next.reserve(pids->size());
    std::vector<ProcessSample> rows;
    rows.reserve(pids->size());
    for (const std::int32_t pid : *pids) {
        if (pid <= 0)
            continue;
        // A process of another user has no counters we may read: for it, the refused open of its
        // counters is the cheapest look. One we know shows by its stat file whether it has run.
        std::optional<Status> status;
        std::optional<DiskBytes> bytes;
        unsigned passesUnread = 0;
        if (const auto known = m_known.find(pid); known != m_known.end()) {
            status = ProcessStat::read(proc, pid);
            if (!status)
                continue;
            const Known &k = known->second;
            if (k.startTime == status->startTime && k.name == status->name && k.cpuTicks == status->cpuTicks &&
                k.passesUnread + 1 < kReadCountersAtLeastEvery && !mustRead.contains(pid)) {
                bytes = DiskBytes { k.readBytes, k.writtenBytes };
                passesUnread = k.passesUnread + 1;
            }
        }
        // A process that ended since the listing has no files left: it gets no row.
        if (!bytes && !(bytes = readDiskBytes(proc, pid, m_user)))
            continue;
        if (!status && !(status = ProcessStat::read(proc, pid)))
            continue;
        Known known = remembered(proc, pid, *status);
        known.parentPID = status->parentPID;
        known.cpuTicks = status->cpuTicks;
        known.readBytes = bytes->read;
        known.writtenBytes = bytes->written;
        known.passesUnread = passesUnread;
        ProcessSample row;
        row.pid = pid;
        row.startTime = status->startTime;
        row.path = known.path;
        row.name = status->name;
        row.readBytes = bytes->read;
        row.writtenBytes = bytes->written;
        row.parentPID = status->parentPID;
        row.responsiblePID = pid;
        row.script = known.script;
        row.command = known.command;
        row.cgroup = known.cgroup;
        rows.push_back(std::move(row));
        next.insert_or_assign(pid, std::move(known));
    }
    m_known = std::move(next);
    return rows;
}

std::vector<ProcessSample> ProcessDiskCounters::ancestry(std::int32_t pid, std::size_t limit) const
{
    const ProcDirectory proc(m_procRoot);
    const auto self = ProcessStat::read(proc, pid);
    if (!self || self->parentPID < 2)
        return {};
    std::vector<ProcessSample> out;
    std::int32_t next = self->parentPID;
    while (out.size() < limit) {
        if (std::any_of(out.begin(), out.end(), [next](const ProcessSample &row) { return row.pid == next; }))
            break;
        // An ancestor that cannot be read still takes its place, with nothing known about it.
        const Status status = ProcessStat::read(proc, next).value_or(Status {});
        Known known = describe(proc, next, status.name, 0);
        ProcessSample row;
        row.pid = next;
        row.path = std::move(known.path);
        row.name = status.name;
        row.parentPID = status.parentPID;
        row.responsiblePID = next;
        row.script = std::move(known.script);
        row.cgroup = std::move(known.cgroup);
        out.push_back(std::move(row));
        if (status.parentPID <= 1)
            break;
        next = status.parentPID;
    }
    return out;
}

} // namespace sorvik
