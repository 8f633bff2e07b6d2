#pragma once
// Bytes read and written per minute over the last hour, and the used space per minute, as the
// monitor stores them in "activity.json".

#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik {

struct UsedSample
{
    std::chrono::system_clock::time_point minute;
    std::uint64_t usedBytes = 0;
    bool operator==(const UsedSample &) const = default;
};

struct DiskActivity
{
    static constexpr std::int64_t currentSchema = 1;
    static constexpr std::chrono::seconds staleAfter { 180 };

    std::int64_t schema = currentSchema;
    std::chrono::system_clock::time_point updatedAt;
    std::chrono::system_clock::time_point lastMinute; // start of the minute of the last entry
    std::vector<std::uint64_t> read;
    std::vector<std::uint64_t> written;
    std::optional<std::vector<std::optional<std::uint64_t>>> used;

    bool isFresh(std::chrono::system_clock::time_point at) const;
    std::uint64_t readTotal() const;
    std::uint64_t writtenTotal() const;
    std::vector<UsedSample> usedSamples() const;

    bool operator==(const DiskActivity &) const = default;
};

void fromJson(const json::Json &j, DiskActivity &out);
nlohmann::ordered_json toJson(const DiskActivity &activity);

} // namespace sorvik
