#pragma once
// Bytes each process group read and wrote since the previous sampler pass. A process counts from
// its second pass on, or from its start when it started since the previous pass; a reused pid or
// counters that went down start it again.
//
// When a process reaps a child, the kernel adds the child's counters, which hold everything the
// child reaped in turn, to the parent's. Each byte is counted once, through a process tree of any
// depth: every process that ended since the previous pass hands the counters it was last seen with
// (bytes counted for it already) up its last known parents to the nearest one still running, and
// that part of the survivor's jump is not counted again. The rest of the jump is new bytes: those of
// the ended processes since they were last seen and of processes too short to be seen, the
// survivor's own otherwise. They go to the busiest of the ended processes while the survivor itself
// had been idle (a shell waiting on its command). A child that outlived its parent was reaped by a
// subreaper further up: what its parent's survivor cannot explain is handed on up the running
// ancestors.

#include "shared/activity/ProcessGroup.h"
#include "shared/activity/ProcessSample.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sorvik {

class GroupDeltas
{
public:
    struct Change
    {
        ProcessGroup group;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        bool operator==(const Change &) const = default;
    };

    // Changes in order of each group's first counting process.
    std::vector<Change> next(const std::vector<ProcessSample> &samples,
                             const std::map<std::int32_t, ProcessGroup> &groups);

private:
    struct Bytes
    {
        std::uint64_t read = 0;
        std::uint64_t written = 0;
    };
    // What the processes that ended under a running one had been counted for, and the busiest of them.
    struct Ended
    {
        Bytes counted;
        std::optional<ProcessGroup> busiest;
        std::uint64_t busiestBytes = 0;
    };
    struct Seen
    {
        ProcessSample sample;
        std::optional<ProcessGroup> group;
        bool idle = false; // its counters did not move since the pass before
    };
    // One sample's part of this pass.
    struct Share
    {
        std::optional<Bytes> bytes; // none when it does not count in this pass
        std::optional<ProcessGroup> group; // where its bytes go
    };

    std::map<std::int32_t, Ended> endedByRunningAncestor(const std::vector<ProcessSample> &samples) const;
    std::optional<Bytes> counted(const ProcessSample &sample) const;
    void explain(std::vector<Share> &shares, const std::vector<ProcessSample> &samples,
                 const std::map<std::int32_t, ProcessGroup> &groups) const;

    std::map<std::int32_t, Seen> m_previous;
    std::optional<std::uint64_t> m_newestStart; // of the previous pass; none before the first
};

} // namespace sorvik
