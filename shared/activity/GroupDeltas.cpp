#include "shared/activity/GroupDeltas.h"

#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

namespace sorvik {
namespace {

// Takes up to credit from bytes; what is left of credit stays in it.
template<typename B> void settle(B &bytes, B &credit)
{
    const auto take = [](std::uint64_t &from, std::uint64_t &owed) {
        const std::uint64_t part = std::min(from, owed);
        from -= part;
        owed -= part;
    };
    take(bytes.read, credit.read);
    take(bytes.written, credit.written);
}

} // namespace

std::map<std::int32_t, GroupDeltas::Ended>
GroupDeltas::endedByRunningAncestor(const std::vector<ProcessSample> &samples) const
{
    std::set<std::pair<std::int32_t, std::uint64_t>> present;
    for (const auto &s : samples)
        present.emplace(s.pid, s.startTime);
    const auto running = [&](const Seen &seen) {
        return present.contains({ seen.sample.pid, seen.sample.startTime });
    };
    std::map<std::int32_t, Ended> ended;
    for (const auto &[pid, seen] : m_previous) {
        if (running(seen))
            continue;
        // Up the parents it was last seen with, through those that ended too; a parent never seen
        // (another user's, or gone before it could be) leaves nothing to explain.
        std::optional<std::int32_t> survivor;
        auto parent = m_previous.find(seen.sample.parentPID);
        for (std::size_t steps = 0; parent != m_previous.end() && steps < m_previous.size(); ++steps) {
            if (running(parent->second)) {
                survivor = parent->first;
                break;
            }
            parent = m_previous.find(parent->second.sample.parentPID);
        }
        if (!survivor)
            continue;
        Ended &under = ended[*survivor];
        under.counted.read = saturatingAdd(under.counted.read, seen.sample.readBytes);
        under.counted.written = saturatingAdd(under.counted.written, seen.sample.writtenBytes);
        const std::uint64_t bytes = saturatingAdd(seen.sample.readBytes, seen.sample.writtenBytes);
        if (seen.group && (!under.busiest || bytes > under.busiestBytes)) {
            under.busiest = seen.group;
            under.busiestBytes = bytes;
        }
    }
    return ended;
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

// Takes out of each running process's jump what its ended descendants were counted for already.
void GroupDeltas::explain(std::vector<Share> &shares, const std::vector<ProcessSample> &samples,
                          const std::map<std::int32_t, ProcessGroup> &groups) const
{
    const auto ended = endedByRunningAncestor(samples);
    std::unordered_map<std::int32_t, std::size_t> latest; // a pid seen twice keeps its later sample
    for (std::size_t i = 0; i < samples.size(); ++i)
        latest[samples[i].pid] = i;
    std::vector<std::pair<std::size_t, Bytes>> unexplained;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ProcessSample &s = samples[i];
        Share &share = shares[i];
        share.bytes = counted(s);
        if (const auto group = groups.find(s.pid); group != groups.end())
            share.group = group->second;
        const auto under = ended.find(s.pid);
        if (!share.bytes || under == ended.end() || latest[s.pid] != i)
            continue;
        Bytes credit = under->second.counted;
        const bool wasIdle = m_previous.at(s.pid).idle;
        settle(*share.bytes, credit);
        if (wasIdle && under->second.busiest)
            share.group = under->second.busiest;
        if (credit.read > 0 || credit.written > 0)
            unexplained.emplace_back(i, credit);
    }
    // A child that outlived its parent went to a subreaper above; its counted bytes show there.
    for (auto [i, credit] : unexplained) {
        std::int32_t parent = samples[i].parentPID;
        for (std::size_t steps = 0; steps < samples.size() && (credit.read > 0 || credit.written > 0); ++steps) {
            const auto at = latest.find(parent);
            if (at == latest.end())
                break;
            if (shares[at->second].bytes)
                settle(*shares[at->second].bytes, credit);
            parent = samples[at->second].parentPID;
        }
    }
}

std::vector<GroupDeltas::Change> GroupDeltas::next(const std::vector<ProcessSample> &samples,
                                                   const std::map<std::int32_t, ProcessGroup> &groups)
{
    std::vector<Share> shares(samples.size());
    explain(shares, samples, groups);
    std::vector<Change> changes;
    std::unordered_map<std::string, std::size_t> position;
    std::map<std::int32_t, Seen> seen;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ProcessSample &s = samples[i];
        const auto group = groups.find(s.pid);
        const auto moved = counted(s);
        seen[s.pid] = Seen { s, group == groups.end() ? std::nullopt : std::optional(group->second),
                             moved && moved->read == 0 && moved->written == 0 };
        const Share &share = shares[i];
        if (!share.bytes || !share.group || (share.bytes->read == 0 && share.bytes->written == 0))
            continue;
        const auto [it, isNew] = position.emplace(share.group->id, changes.size());
        if (isNew)
            changes.push_back({ *share.group, 0, 0 });
        auto &change = changes[it->second];
        change.group = *share.group;
        change.read = saturatingAdd(change.read, share.bytes->read);
        change.written = saturatingAdd(change.written, share.bytes->written);
    }
    // A pass that saw no process (the table could not be read) makes the next one a new baseline.
    m_newestStart.reset();
    for (const auto &s : samples)
        m_newestStart = std::max(m_newestStart.value_or(0), s.startTime);
    m_previous = std::move(seen);
    return changes;
}

} // namespace sorvik
