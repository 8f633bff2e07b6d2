#pragma once
// One process as the per-process sampler sees it. The ancestry walk fills the same record for a
// process's ancestors, with the start time and byte counts left at 0.

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct ProcessSample
{
    std::int32_t pid = 0;
    std::uint64_t startTime = 0; // clock ticks after boot; with pid it names one incarnation
    std::string path; // executable; empty when unreadable
    std::string name; // short name (comm)
    std::uint64_t readBytes = 0; // cumulative since the process started
    std::uint64_t writtenBytes = 0;
    std::int32_t parentPID = 0;
    std::int32_t responsiblePID = 0; // Linux names no other responsible process: equal to pid
    std::optional<std::string> script; // what an interpreter runs
    std::string cgroup; // the unified-hierarchy cgroup path; empty when unknown
    std::optional<std::string> command; // for our engine, the command it runs ("scan")

    bool operator==(const ProcessSample &) const = default;
};

} // namespace sorvik
