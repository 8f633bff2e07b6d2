#pragma once
// Bytes each process group read and wrote since the previous sampler pass. A process counts from
// its second pass on; a reused pid or counters that went down start it again.

#include "shared/activity/ProcessGroup.h"
#include "shared/activity/ProcessSample.h"

#include <cstdint>
#include <map>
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
    std::map<std::int32_t, ProcessSample> m_previous;
};

} // namespace sorvik
