#pragma once
// The live table of apps using the disk: bytes per second per group over the last three sampling
// intervals, each row with the processes behind it. The caller feeds batches of process samples at
// its own pace; the first batch only sets the baseline.

#include "shared/activity/ProcessGroup.h"
#include "shared/activity/ProcessGroups.h"
#include "shared/activity/ProcessSample.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class AppDiskUse
{
public:
    using ProcessSample = sorvik::ProcessSample;

    static constexpr std::size_t window = 3;
    static constexpr double threshold = 16000;
    static constexpr std::int64_t maxRows = 5; // the monitor panel's limit

    struct Member
    {
        std::string name;
        std::int64_t count = 1;
        double read = 0;
        double written = 0;
        bool operator==(const Member &) const = default;
    };

    struct Row
    {
        std::string id;
        std::string name;
        ProcessGroup::Kind kind = ProcessGroup::Kind::process;
        std::optional<std::string> bundlePath;
        std::optional<std::string> host;
        std::int64_t processes = 1;
        double read = 0;
        double written = 0;
        std::vector<Member> members;
        bool operator==(const Row &) const = default;
    };

    explicit AppDiskUse(std::optional<std::int32_t> excluding = std::nullopt,
                        std::int64_t maxRows = std::numeric_limits<std::int64_t>::max(),
                        ProcessGroups::AppNames names = {});

    void record(const std::vector<ProcessSample> &samples, std::chrono::system_clock::time_point at);
    std::vector<Row> rows() const;
    bool isMeasuring() const { return m_intervals.empty(); }

private:
    struct Bytes
    {
        std::uint64_t read = 0;
        std::uint64_t written = 0;
    };
    struct Interval
    {
        double seconds = 0;
        std::map<std::string, Bytes> bytes;
        std::map<std::string, std::map<std::string, Bytes>> members;
    };

    std::int64_t m_maxRows;
    std::optional<std::int32_t> m_excluded;
    ProcessGroups::AppNames m_names;
    std::map<std::int32_t, ProcessSample> m_previous;
    std::optional<std::chrono::system_clock::time_point> m_previousDate;
    std::vector<Interval> m_intervals;
    std::map<std::string, ProcessGroup> m_owners;
    std::map<std::string, std::int64_t> m_processCounts;
    std::map<std::string, std::map<std::string, std::int64_t>> m_memberCounts;
};

} // namespace sorvik
