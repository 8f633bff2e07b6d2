#pragma once
// The disk bytes each of the user's processes has read and written since it started, with what the
// activity views need to name it: executable, short name, parent, cgroup and, for an interpreter, the
// script it runs. Also walks a process's ancestors, for naming who asked the engine to act.
//
// A value keeps what it learnt about each process life (keyed by pid and start time) between
// samples, so a steady pass reads only the stat file of a process whose processor time has not moved
// since it was last read, and its disk counters as well only when it has. That time counts in clock
// ticks: a process that ran for less than one since may have moved its counters, so they are read
// at least every kReadCountersAtLeastEvery passes (late, never lost or counted twice). The
// running ancestors of a process that ended are always read afresh: the kernel has just added the
// ended one's counters to one of them. Each caller owns its own value.

#include "shared/activity/ProcessSample.h"
#include "system/ProcessStat.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace sorvik {

class ProcDirectory;

class ProcessDiskCounters
{
public:
    // The processes of user (by default the one running this program) in the table at procRoot.
    explicit ProcessDiskCounters(std::filesystem::path procRoot = "/proc", std::optional<uid_t> user = std::nullopt);

    // One row per process whose disk counters could be read, in the table's order. A table that
    // cannot be listed gives no rows and keeps what is known.
    std::vector<ProcessSample> sample();

    static constexpr unsigned kReadCountersAtLeastEvery = 15;

    // The ancestors of pid, parent first, with start times and byte counts left at 0. Stops before
    // a repeated pid, after a parent pid of 1 or less, or at limit rows; empty when pid cannot be
    // read or its parent is 1 or less.
    std::vector<ProcessSample> ancestry(std::int32_t pid, std::size_t limit) const;

private:
    // What stays the same for one life of a process.
    struct Known
    {
        std::uint64_t startTime = 0;
        std::string name; // the name it had when described: a new one means it ran another program
        std::string path;
        std::optional<std::string> script;
        std::optional<std::string> command;
        std::string cgroup;
        bool cgroupSettled = false;
        // As last read.
        std::int32_t parentPID = 0;
        std::uint64_t cpuTicks = 0;
        std::uint64_t readBytes = 0;
        std::uint64_t writtenBytes = 0;
        unsigned passesUnread = 0; // passes that took the counters above without reading them
    };

    using Status = ProcessStat;

    Known describe(const ProcDirectory &proc, std::int32_t pid, const std::string &name, std::uint64_t startTime) const;
    Known remembered(const ProcDirectory &proc, std::int32_t pid, const Status &status);
    std::unordered_set<std::int32_t> parentsOfEnded(const std::vector<std::int32_t> &pids) const;

    std::filesystem::path m_procRoot;
    uid_t m_user;
    std::unordered_map<std::int32_t, Known> m_known;
};

} // namespace sorvik
