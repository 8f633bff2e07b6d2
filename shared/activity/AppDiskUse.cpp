/*
 * Turns batches of cumulative per-process counters into average rates per group. record subtracts
 * the previous batch from the new one, pid by pid, files the differences under group id and member
 * name in one Interval, and keeps the newest few intervals. rows adds those intervals up and
 * divides by their combined seconds. The process and member counts describe only the latest
 * measured batch, while m_owners keeps a group's details for as long as an interval still mentions
 * it.
 */
#include "shared/activity/AppDiskUse.h"

#include "shared/core/Clock.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace sorvik {
namespace {

// The last path component, so "/usr/bin/git" gives "git". Processes of one group that share this
// name are added together as one member.
std::string memberName(const ProcessSample &s)
{
    if (s.path.empty())
        return s.name;
    const auto slash = s.path.rfind('/');
    return slash == std::string::npos ? s.path : s.path.substr(slash + 1);
}

// Names compared by their Unicode scalar values in canonical (NFC) form, case-sensitive.
std::u32string canonical(const std::string &text)
{
    // If ICU cannot supply the normalizer, the text is compared as it was decoded.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    if (U_SUCCESS(status))
        s = nfc->normalize(s, status);
    std::u32string out;
    for (int32_t i = 0; i < s.length();) {
        // Reads whole code points, since one outside the basic plane takes two UTF-16 units.
        // Comparing raw units would sort such characters before U+E000 to U+FFFF.
        const UChar32 c = s.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

// Sorts by read plus written, largest first, then by name. Each name is normalized once up front
// instead of in every comparison, and the key is built before the item is moved into its pair.
template<typename T> void sortByTotal(std::vector<T> &items)
{
    std::vector<std::pair<std::u32string, T>> keyed;
    keyed.reserve(items.size());
    for (auto &item : items)
        keyed.emplace_back(canonical(item.name), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const double ta = a.second.read + a.second.written;
        const double tb = b.second.read + b.second.written;
        if (ta != tb)
            return ta > tb;
        return a.first < b.first;
    });
    items.clear();
    for (auto &k : keyed)
        items.push_back(std::move(k.second));
}

} // namespace

AppDiskUse::AppDiskUse(std::optional<std::int32_t> excluding, std::int64_t maxRows, ProcessGroups::AppNames names)
    : m_maxRows(maxRows)
    , m_excluded(excluding)
    , m_names(std::move(names))
{ }

void AppDiskUse::record(const std::vector<ProcessSample> &samples, std::chrono::system_clock::time_point at)
{
    std::map<std::int32_t, ProcessSample> current;
    for (const auto &s : samples) {
        if (m_excluded && s.pid == *m_excluded)
            continue;
        // If a pid appears twice in a batch, the later sample wins.
        current[s.pid] = s;
    }

    // A batch that is not later than the previous one yields no interval, as its length would be
    // zero or negative, but it still becomes the baseline at the end.
    if (m_previousDate && at > *m_previousDate) {
        std::vector<ProcessSample> list;
        list.reserve(current.size());
        for (const auto &[pid, s] : current)
            list.push_back(s);
        const auto groups = ProcessGroups::assign(list, m_names);

        m_processCounts.clear();
        m_memberCounts.clear();
        for (const auto &[pid, group] : groups)
            ++m_processCounts[group.id];

        // A parent's counters take in the bytes of the children it reaped, which were counted for the
        // children while they ran.
        std::map<std::int32_t, Bytes> reaped;
        // A process counts as ended when its pid is gone or now has another start time, which
        // means the pid was reused. Its last seen counters are added up under its parent's pid.
        for (const auto &[pid, child] : m_previous) {
            const auto now = current.find(pid);
            if (now != current.end() && now->second.startTime == child.startTime)
                continue;
            auto &explained = reaped[child.parentPID];
            explained = { saturatingAdd(explained.read, child.readBytes),
                          saturatingAdd(explained.written, child.writtenBytes) };
        }

        Interval interval;
        interval.seconds = secondsBetween(*m_previousDate, at);
        for (const auto &[pid, s] : current) {
            const auto group = groups.find(pid);
            if (group == groups.end())
                continue;
            // Counted before the baseline check, so a process seen for the first time shows up in
            // the counts although it adds no bytes yet.
            ++m_memberCounts[group->second.id][memberName(s)];
            const auto before = m_previous.find(pid);
            // A new process, a reused pid or a counter that went down has no usable difference.
            // The sample only serves as the baseline for the next batch.
            if (before == m_previous.end() || before->second.startTime != s.startTime ||
                s.readBytes < before->second.readBytes || s.writtenBytes < before->second.writtenBytes)
                continue;
            Bytes delta { s.readBytes - before->second.readBytes, s.writtenBytes - before->second.writtenBytes };
            // If a parent's counter rises by 50 MB and an ended child was last seen at 45 MB, the
            // parent is charged 5 MB. The min keeps the unsigned subtraction from wrapping when
            // the children's bytes exceed the parent's increase.
            if (const auto children = reaped.find(pid); children != reaped.end()) {
                delta.read -= std::min(delta.read, children->second.read);
                delta.written -= std::min(delta.written, children->second.written);
            }
            const auto &id = group->second.id;
            m_owners[id] = group->second;
            // The entry is created even for a difference of zero, so an idle group still counts as
            // mentioned by this interval.
            auto &sum = interval.bytes[id];
            sum = { saturatingAdd(sum.read, delta.read), saturatingAdd(sum.written, delta.written) };
            auto &member = interval.members[id][memberName(s)];
            member = { saturatingAdd(member.read, delta.read), saturatingAdd(member.written, delta.written) };
        }
        // Added even when no process contributed, so that idle time lowers the averages and
        // isMeasuring turns false.
        m_intervals.push_back(std::move(interval));
        if (m_intervals.size() > window)
            m_intervals.erase(m_intervals.begin(), m_intervals.end() - static_cast<std::ptrdiff_t>(window));

        // Runs after old intervals are dropped, so details go once the last interval naming the
        // group has left the window.
        std::erase_if(m_owners, [&](const auto &owner) {
            return std::none_of(m_intervals.begin(), m_intervals.end(),
                                [&](const Interval &i) { return i.bytes.contains(owner.first); });
        });
    }
    // Done for every batch, including the first, and only after the loops above have finished with
    // the old baseline.
    m_previous = std::move(current);
    m_previousDate = at;
}

std::vector<AppDiskUse::Row> AppDiskUse::rows() const
{
    double total = 0;
    for (const auto &i : m_intervals)
        total += i.seconds;
    // Also guards the divisions by total below.
    if (m_intervals.empty() || total <= 0)
        return {};

    std::map<std::string, std::pair<double, double>> sums;
    std::map<std::string, std::map<std::string, std::pair<double, double>>> memberSums;
    for (const auto &interval : m_intervals) {
        for (const auto &[id, bytes] : interval.bytes) {
            sums[id].first += static_cast<double>(bytes.read);
            sums[id].second += static_cast<double>(bytes.written);
        }
        for (const auto &[id, members] : interval.members) {
            for (const auto &[name, bytes] : members) {
                memberSums[id][name].first += static_cast<double>(bytes.read);
                memberSums[id][name].second += static_cast<double>(bytes.written);
            }
        }
    }

    std::vector<Row> rows;
    // The threshold applies to read and write rates together: 300,000 bytes over 30 seconds is
    // 10,000 per second and stays hidden, while 600,000 is 20,000 and gets a row.
    for (const auto &[id, sum] : sums) {
        const auto owner = m_owners.find(id);
        if (owner == m_owners.end() || sum.first / total + sum.second / total < threshold)
            continue;
        Row row;
        row.id = id;
        row.name = owner->second.name;
        row.kind = owner->second.kind;
        row.bundlePath = owner->second.bundlePath;
        row.host = owner->second.host;
        const auto count = m_processCounts.find(id);
        // A group whose processes have all ended can still have bytes in the window but no count,
        // so it shows at least 1. Members are treated the same way below.
        row.processes = std::max<std::int64_t>(count == m_processCounts.end() ? 0 : count->second, 1);
        row.read = sum.first / total;
        row.written = sum.second / total;
        const auto counts = m_memberCounts.find(id);
        for (const auto &[name, memberSum] : memberSums[id]) {
            std::int64_t n = 0;
            if (counts != m_memberCounts.end()) {
                if (const auto c = counts->second.find(name); c != counts->second.end())
                    n = c->second;
            }
            row.members.push_back(
                { name, std::max<std::int64_t>(n, 1), memberSum.first / total, memberSum.second / total });
        }
        sortByTotal(row.members);
        rows.push_back(std::move(row));
    }
    // Sorted before the limit applies, so the rows cut are those with the smallest totals.
    sortByTotal(rows);
    if (rows.size() > static_cast<std::uint64_t>(std::max<std::int64_t>(m_maxRows, 0)))
        rows.resize(static_cast<std::size_t>(m_maxRows));
    return rows;
}

} // namespace sorvik
