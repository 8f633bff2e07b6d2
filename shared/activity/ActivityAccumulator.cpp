/*
 * Turns running byte counters into three parallel series (reads, writes, used space) with one
 * entry per minute, newest last. After the first reading, each one is compared with its
 * predecessor, the series grow up to its minute, and the difference goes into the last entry. The
 * three vectors keep equal lengths of at most 60, and m_lastMinute is the minute of their last
 * entry. The constructor can restore them from a stored record, and activity() copies them out in
 * the same form.
 */
#include "shared/activity/ActivityAccumulator.h"

#include "shared/core/Clock.h"
#include "shared/core/SaturatingSum.h"

#include <algorithm>

namespace sorvik {

ActivityAccumulator::ActivityAccumulator(const std::optional<DiskActivity> &stored,
                                         std::chrono::system_clock::time_point now)
{
    if (!stored)
        return;
    const std::int64_t current = minuteNumber(now);
    const std::size_t kept = std::min(stored->read.size(), stored->written.size());
    const auto n = static_cast<std::int64_t>(kept);
    const std::int64_t last = minuteNumber(stored->lastMinute);
    const std::int64_t first = n == 0 ? last : last - (n - 1);
    // lower and upper bound the entries to keep. With 60 entries ending at minute 1000 and now at
    // 1010, first is 941, lower 10 and upper 60, so minutes 951 to 1000 stay. With now at 990,
    // upper is 50 and the entries after 990 are dropped.
    const std::int64_t lower = std::max<std::int64_t>(current - (minutes - 1) - first, 0);
    const std::int64_t upper = std::min<std::int64_t>(current - first + 1, n);
    if (upper <= lower)
        return;

    const auto readBase = stored->read.end() - static_cast<std::ptrdiff_t>(kept);
    const auto writtenBase = stored->written.end() - static_cast<std::ptrdiff_t>(kept);
    m_reads.assign(readBase + lower, readBase + upper);
    m_writes.assign(writtenBase + lower, writtenBase + upper);
    // A used series of another length cannot be lined up with the minutes, so unknown values take
    // its place.
    if (stored->used && stored->used->size() == stored->read.size()) {
        const auto usedBase = stored->used->end() - static_cast<std::ptrdiff_t>(kept);
        m_used.assign(usedBase + lower, usedBase + upper);
    } else {
        m_used.assign(static_cast<std::size_t>(upper - lower), std::nullopt);
    }
    m_lastMinute = first + upper - 1;
    m_updatedAt = stored->updatedAt;
}

void ActivityAccumulator::record(const CounterSample &sample)
{
    const std::int64_t d = minuteNumber(sample.date);
    // Restored series bring no counter base, so even then the first reading adds no bytes; it can
    // only refresh the used space of the current minute.
    if (!m_previous) {
        m_previous = sample;
        m_updatedAt = sample.date;
        if (sample.usedBytes && !m_used.empty() && m_lastMinute == d)
            m_used.back() = sample.usedBytes;
        return;
    }

    const std::int64_t e = m_lastMinute.value_or(minuteNumber(m_previous->date));
    std::uint64_t readDelta = 0;
    std::uint64_t writeDelta = 0;
    if (sample.readBytes >= m_previous->readBytes && sample.writtenBytes >= m_previous->writtenBytes &&
        secondsBetween(m_previous->date, sample.date) <= std::chrono::duration<double>(maxGap).count()) {
        readDelta = sample.readBytes - m_previous->readBytes;
        writeDelta = sample.writtenBytes - m_previous->writtenBytes;
    }

    if (m_reads.empty()) {
        // At least one entry, even if the base reading fell in the same minute, because setLast
        // writes to back().
        appendMinutes(std::clamp<std::int64_t>(d - e, 1, minutes));
        setLast(readDelta, writeDelta, sample.usedBytes);
        m_lastMinute = d;
    } else if (e < d) {
        // Skipped minutes become zeros and the whole difference lands in the newest: going from
        // minute 100 to 102, minute 101 stays 0.
        const std::int64_t k = d - e;
        if (k >= minutes) {
            m_reads.clear();
            m_writes.clear();
            m_used.clear();
            appendMinutes(minutes);
        } else {
            appendMinutes(k);
        }
        setLast(readDelta, writeDelta, sample.usedBytes);
        m_lastMinute = d;
    } else {
        // The same minute, or the clock went back: keep adding to the newest entry.
        m_reads.back() = saturatingAdd(m_reads.back(), readDelta);
        m_writes.back() = saturatingAdd(m_writes.back(), writeDelta);
        if (sample.usedBytes)
            m_used.back() = sample.usedBytes;
    }
    // Becomes the base even when its difference was not counted, so counting resumes with the next
    // reading.
    m_previous = sample;
    m_updatedAt = sample.date;
}

void ActivityAccumulator::appendMinutes(std::int64_t count)
{
    const auto n = static_cast<std::size_t>(count);
    m_reads.insert(m_reads.end(), n, 0);
    m_writes.insert(m_writes.end(), n, 0);
    m_used.insert(m_used.end(), n, std::nullopt);
    const auto limit = static_cast<std::size_t>(minutes);
    if (m_reads.size() > limit) {
        const auto excess = static_cast<std::ptrdiff_t>(m_reads.size() - limit);
        m_reads.erase(m_reads.begin(), m_reads.begin() + excess);
        m_writes.erase(m_writes.begin(), m_writes.begin() + excess);
        m_used.erase(m_used.begin(), m_used.begin() + excess);
    }
}

void ActivityAccumulator::setLast(std::uint64_t readDelta, std::uint64_t writeDelta, std::optional<std::uint64_t> used)
{
    m_reads.back() = readDelta;
    m_writes.back() = writeDelta;
    m_used.back() = used;
}

std::optional<DiskActivity> ActivityAccumulator::activity() const
{
    // After a base reading alone m_updatedAt is set but the series are empty, so there is nothing
    // to report yet.
    if (!m_updatedAt || !m_lastMinute || m_reads.empty())
        return std::nullopt;
    DiskActivity out;
    out.updatedAt = *m_updatedAt;
    out.lastMinute = minuteStart(*m_lastMinute);
    out.read = m_reads;
    out.written = m_writes;
    if (std::any_of(m_used.begin(), m_used.end(), [](const auto &u) { return u.has_value(); }))
        out.used = m_used;
    return out;
}

} // namespace sorvik
