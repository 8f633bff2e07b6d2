#include "shared/activity/GroupDeltas.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

namespace sorvik {

std::map<std::int32_t, GroupDeltas::Reaped> GroupDeltas::reapedByParent(const std::vector<ProcessSample> &samples) const
{
    std::set<std::pair<std::int32_t, std::uint64_t>> present;
    for (const auto &s : samples)
        present.emplace(s.pid, s.startTime);
    std::map<std::int32_t, Reaped> reaped;
    for (const auto &[pid, seen] : m_previous) {
        const ProcessSample &child = seen.sample;
        if (present.contains({ child.pid, child.startTime }) || child.parentPID < 1)
            continue;
        Reaped &parent = reaped[child.parentPID];
        parent.explained.read = saturatingAdd(parent.explained.read, child.readBytes);
        parent.explained.written = saturatingAdd(parent.explained.written, child.writtenBytes);
        const std::uint64_t bytes = saturatingAdd(child.readBytes, child.writtenBytes);
        if (parent.busiest == 0 || bytes > parent.busiestBytes) {
            parent.busiest = child.pid;
            parent.busiestBytes = bytes;
        }
    }
    return reaped;
}

// The bytes of sample since the previous pass; none when it does not count in this pass.
std::optional<GroupDeltas::Bytes> GroupDeltas::counted(const ProcessSample &s) const
{
    const auto before = m_previous.find(s.pid);
    if (before != m_previous.end() && before->second.sample.startTime == s.startTime) {
        const ProcessSample &p = before->second.sample;
        if (s.readBytes < p.readBytes || s.writtenBytes < p.writtenBytes)
            return std::nullopt;
        return Bytes { s.readBytes - p.readBytes, s.writtenBytes - p.writtenBytes };
    }
    // Started after every process of the previous pass: all its bytes are new.
    if (m_newestStart && s.startTime > *m_newestStart)
        return Bytes { s.readBytes, s.writtenBytes };
    return std::nullopt;
}

std::vector<GroupDeltas::Change> GroupDeltas::next(const std::vector<ProcessSample> &samples,
                                                   const std::map<std::int32_t, ProcessGroup> &groups)
{
    const auto reaped = reapedByParent(samples);
    std::vector<Change> changes;
    std::unordered_map<std::string, std::size_t> position;
    const auto add = [&](const ProcessGroup &group, Bytes bytes) {
        if (bytes.read == 0 && bytes.written == 0)
            return;
        const auto [it, isNew] = position.emplace(group.id, changes.size());
        if (isNew)
            changes.push_back({ group, 0, 0 });
        auto &change = changes[it->second];
        change.group = group;
        change.read = saturatingAdd(change.read, bytes.read);
        change.written = saturatingAdd(change.written, bytes.written);
    };
    std::map<std::int32_t, Seen> seen;
    for (const auto &s : samples) {
        const auto group = groups.find(s.pid);
        auto bytes = counted(s);
        seen[s.pid] = Seen { s, group == groups.end() ? std::nullopt : std::optional(group->second),
                             bytes && bytes->read == 0 && bytes->written == 0 };
        if (!bytes)
            continue;
        const auto children = reaped.find(s.pid);
        const auto before = m_previous.find(s.pid);
        if (children != reaped.end() && before != m_previous.end()) {
            const Reaped &r = children->second;
            Bytes own { bytes->read - std::min(bytes->read, r.explained.read),
                        bytes->written - std::min(bytes->written, r.explained.written) };
            const auto child = m_previous.find(r.busiest);
            if (before->second.idle && child != m_previous.end() && child->second.group) {
                add(*child->second.group, own);
                own = {};
            }
            bytes = own;
        }
        if (group != groups.end())
            add(group->second, *bytes);
    }
    // A pass that saw no process (the table could not be read) makes the next one a new baseline.
    m_newestStart.reset();
    for (const auto &s : samples)
        m_newestStart = std::max(m_newestStart.value_or(0), s.startTime);
    m_previous = std::move(seen);
    return changes;
}

} // namespace sorvik
