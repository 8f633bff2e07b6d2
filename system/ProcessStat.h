#pragma once
// The fields of /proc/<pid>/stat our programs read: the short name, the parent and the start time,
// which together with the pid names one life of a process, and the processor time it has used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

class ProcDirectory;

struct ProcessStat
{
    std::string name;
    std::int32_t parentPID = 0;
    std::uint64_t startTime = 0; // clock ticks after boot
    // Clock ticks of processor time of all its threads and of the children it reaped: still while it
    // has not run, or ran for less than a tick.
    std::uint64_t cpuTicks = 0;

    // The text of a stat file; the name may hold spaces and parentheses, so the fixed fields are
    // counted from the last ')'.
    static std::optional<ProcessStat> parse(std::string_view text);
    static std::optional<ProcessStat> read(const ProcDirectory &proc, std::int32_t pid);
};

} // namespace sorvik
