#pragma once
// The startup disk's used-space history as the engine reports it: the volume, one change per period
// and optionally the curve's points. "history.json" keeps it without the points.

#include "shared/history/ChangePeriod.h"
#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct UsageHistory
{
    static constexpr std::int64_t currentSchema = 1;

    struct Volume
    {
        std::string name;
        std::string uuid;
        std::uint64_t totalBytes = 0;
        std::uint64_t usedBytes = 0;
        std::uint64_t freeBytes = 0;
        bool operator==(const Volume &) const = default;
    };

    struct CategoryChange
    {
        std::string bucket;
        std::string label;
        std::int64_t changeBytes = 0;
        bool operator==(const CategoryChange &) const = default;
    };

    struct Change
    {
        ChangePeriod period = ChangePeriod::hour;
        std::optional<std::uint64_t> sinceUnixMs;
        bool exact = false;
        std::optional<std::uint64_t> usedBytesThen;
        std::optional<std::int64_t> changeBytes;
        std::optional<double> changeRatio;
        std::optional<std::vector<CategoryChange>> categories;
        bool operator==(const Change &) const = default;
    };

    struct Point
    {
        std::uint64_t atUnixMs = 0;
        std::uint64_t usedBytes = 0;
        bool operator==(const Point &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::chrono::system_clock::time_point writtenAt;
    Volume volume;
    std::vector<Change> changes;
    std::optional<std::vector<Point>> points;

    // Decodes the engine's `history` answer (snake-case or camel-case keys); throws json::DecodeError.
    static UsageHistory fromEngineOutput(std::string_view output, std::chrono::system_clock::time_point writtenAt);

    // Whether an answer may replace the stored history: only a successful answer of the engine
    // version we understand, and for a one-shot run only when the engine exited with 0.
    static bool isStorableAnswer(std::string_view output, std::optional<int> exitStatus);

    const Change *change(ChangePeriod period) const;
    UsageHistory withoutPoints() const;

    bool operator==(const UsageHistory &) const = default;
};

void fromJson(const json::Json &j, UsageHistory::Volume &out);
void fromJson(const json::Json &j, UsageHistory::CategoryChange &out);
void fromJson(const json::Json &j, UsageHistory::Change &out);
void fromJson(const json::Json &j, UsageHistory::Point &out);
void fromJson(const json::Json &j, UsageHistory &out);
nlohmann::ordered_json toJson(const UsageHistory &history);

} // namespace sorvik
