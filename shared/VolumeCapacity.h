#pragma once
// The live capacity of the startup disk.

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

    std::uint64_t usedBytes() const { return freeBytes > totalBytes ? 0 : totalBytes - freeBytes; }

    bool operator==(const VolumeCapacity &) const = default;
};

} // namespace sorvik
