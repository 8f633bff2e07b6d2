#pragma once
// Used-space history of the root file system: samples kept in the engine data directory, and the
// change per hour, day, week and month worked out from them.

#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sorvik::engine {

using Json = nlohmann::json;

struct UsageHistory
{
    struct Sample
    {
        std::uint64_t atUnixMs = 0;
        std::uint64_t usedBytes = 0;
        std::uint64_t totalBytes = 0;
        std::uint64_t freeBytes = 0;
    };
    // Bucket totals of one drive breakdown; the last two give the categories of a change.
    struct Snapshot
    {
        std::uint64_t atUnixMs = 0;
        std::string scanId;
        std::vector<std::pair<std::string, std::uint64_t>> buckets; // id, allocated bytes
        std::map<std::string, std::string> labels;
    };

    // Samples older than this are dropped when a new one is recorded.
    static constexpr std::uint64_t kKeepMs = 40ULL * 24 * 3600 * 1000;

    // <data>/history/samples.jsonl (one JSON object a line; damaged lines are skipped) and
    // <data>/history/breakdowns.json (the last two snapshots), both StateFiles: a damaged file is set
    // aside and its previous copy used, and what happened is added to *warnings.
    static std::vector<Sample> readSamples(const std::filesystem::path &dataDir,
                                           std::vector<std::string> *warnings = nullptr);
    static bool recordSample(const std::filesystem::path &dataDir, const Sample &sample, std::string *error);
    static std::vector<Snapshot> readSnapshots(const std::filesystem::path &dataDir,
                                               std::vector<std::string> *warnings = nullptr);
    static bool recordSnapshot(const std::filesystem::path &dataDir, const Snapshot &snapshot, std::string *error,
                               std::vector<std::string> *warnings = nullptr);

    // The "changes" array: for each period, the reference is the newest sample at least a period old
    // (exact when it lies within the period's tolerance of a whole period back), else the oldest sample
    // (not exact). Periods without any earlier sample are left out.
    static Json changes(const std::vector<Sample> &samples, const Sample &now, const std::vector<Snapshot> &snapshots);
    // The "points" array: samples of the last 30 days and now, oldest first.
    static Json points(const std::vector<Sample> &samples, const Sample &now);
};

} // namespace sorvik::engine
