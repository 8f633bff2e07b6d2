#pragma once
// A capacity reading of one volume.

#include <cstdint>
#include <optional>
#include <string>

namespace sorvik {

struct VolumeCapacity
{
    std::string name;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    std::optional<std::uint64_t> importantFreeBytes;

    bool operator==(const VolumeCapacity &) const = default;
};

} // namespace sorvik
