#pragma once
// Bytes each process group read and wrote since the previous sampler pass. A process counts from
// its second pass on, or from its start when it started since the previous pass; a reused pid or
// counters that went down start it again.
//
// When a process reaps a child, the kernel adds the child's bytes to the parent's counters. Each byte
// is counted once: the part of a parent's jump that the reaped children's last counters explain was
// counted for them already, and the rest of the jump is the last child's too while the parent itself
// had been idle (a shell waiting on its command). A child too short to be seen is caught in its
// parent's jump.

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
    // What a parent's reaped children had done by the previous pass, and the busiest of them.
    struct Reaped
    {
        Bytes explained;
        std::int32_t busiest = 0;
        std::uint64_t busiestBytes = 0;
    };
    struct Seen
    {
        ProcessSample sample;
        std::optional<ProcessGroup> group;
        bool idle = false; // its counters did not move since the pass before
    };

    std::map<std::int32_t, Reaped> reapedByParent(const std::vector<ProcessSample> &samples) const;
    std::optional<Bytes> counted(const ProcessSample &sample) const;

    std::map<std::int32_t, Seen> m_previous;
    std::optional<std::uint64_t> m_newestStart; // of the previous pass; none before the first
};

} // namespace sorvik
