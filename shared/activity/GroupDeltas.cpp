#include "shared/activity/GroupDeltas.h"

#include "shared/core/SaturatingSum.h"

#include <unordered_map>

namespace sorvik {

std::vector<GroupDeltas::Change> GroupDeltas::next(const std::vector<ProcessSample> &samples,
                                                   const std::map<std::int32_t, ProcessGroup> &groups)
{
    std::vector<Change> changes;
    std::unordered_map<std::string, std::size_t> position;
    for (const auto &s : samples) {
        const auto before = m_previous.find(s.pid);
        if (before == m_previous.end() || before->second.startTime != s.startTime)
            continue;
        const auto &p = before->second;
        if (s.readBytes < p.readBytes || s.writtenBytes < p.writtenBytes)
            continue;
        if (s.readBytes == p.readBytes && s.writtenBytes == p.writtenBytes)
            continue;
        const auto group = groups.find(s.pid);
        if (group == groups.end())
            continue;
        const auto [it, isNew] = position.emplace(group->second.id, changes.size());
        if (isNew)
            changes.push_back({ group->second, 0, 0 });
        auto &change = changes[it->second];
        change.group = group->second;
        change.read = saturatingAdd(change.read, s.readBytes - p.readBytes);
        change.written = saturatingAdd(change.written, s.writtenBytes - p.writtenBytes);
    }
    m_previous.clear();
    for (const auto &s : samples)
        m_previous[s.pid] = s;
    return changes;
}

} // namespace sorvik
