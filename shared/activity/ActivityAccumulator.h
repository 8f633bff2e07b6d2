#pragma once
// Folds the monitor's once-a-minute counter readings into per-minute series of the last hour. The
// first reading after a start only sets the base; a reboot (counters going down) or a pause longer
// than three minutes counts nothing, so sleep and restarts never show as bursts.

#include "shared/activity/CounterSample.h"
#include "shared/activity/DiskActivity.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

class ActivityAccumulator
{
public:
    static constexpr std::int64_t minutes = 60;
    static constexpr std::chrono::seconds maxGap { 180 };

    ActivityAccumulator() = default;
    // Keeps only the stored entries whose minutes lie in the hour ending with the minute of now.
    ActivityAccumulator(const std::optional<DiskActivity> &restoring, std::chrono::system_clock::time_point now);

    void record(const CounterSample &sample);
    std::optional<DiskActivity> activity() const;

private:
    void appendMinutes(std::int64_t count);
    void setLast(std::uint64_t readDelta, std::uint64_t writeDelta, std::optional<std::uint64_t> used);

    std::vector<std::uint64_t> m_reads;
    std::vector<std::uint64_t> m_writes;
    std::vector<std::optional<std::uint64_t>> m_used;
    std::optional<std::int64_t> m_lastMinute;
    std::optional<std::chrono::system_clock::time_point> m_updatedAt;
    std::optional<CounterSample> m_previous;
};

} // namespace sorvik
