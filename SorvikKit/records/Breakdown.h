#pragma once
// The engine's `breakdown` answer: the scanned volume's used space by bucket, with the folders of a bucket
// that no finding lists.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct Breakdown
{
    struct UnlistedFolder
    {
        PathValue path;
        std::uint64_t allocatedBytes = 0;
        bool operator==(const UnlistedFolder &) const = default;
    };

    struct Bucket
    {
        std::string bucket;
        std::string label;
        std::uint64_t allocatedBytes = 0;
        std::uint64_t files = 0;
        // Absent and empty are different answers and compare unequal.
        std::optional<std::vector<UnlistedFolder>> unlisted;

        const std::string &id() const { return bucket; }
        bool operator==(const Bucket &) const = default;
    };

    std::vector<Bucket> buckets;
    std::uint64_t totalAllocatedBytes = 0;

    // The first bucket with exactly this identifier, or none.
    const Bucket *bucket(std::string_view id) const;

    bool operator==(const Breakdown &) const = default;
};

void fromJson(const json::Json &j, Breakdown::UnlistedFolder &out);
void fromJson(const json::Json &j, Breakdown::Bucket &out);
void fromJson(const json::Json &j, Breakdown &out);

} // namespace sorvik
