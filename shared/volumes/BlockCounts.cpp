/*
 * Works out a user's space in bytes: of 100 blocks of 1,000 bytes, 30 free and 20 available, 70
 * are used and the total is 90,000.
 */
#include "shared/volumes/BlockCounts.h"

#include <algorithm>
#include <cstdint>

namespace sorvik {

VolumeSpace BlockCounts::space() const
{
    const auto bytes = [this](unsigned long long count) {
        // Dividing finds an overflow before the multiplication can wrap.
        if (blockSize != 0 && count > static_cast<unsigned long long>(INT64_MAX) / blockSize)
            return INT64_MAX;
        return static_cast<std::int64_t>(count * blockSize);
    };
    const unsigned long long used = blocks - std::min(freeBlocks, blocks);
    const unsigned long long available = std::min(availableBlocks, blocks - used);
    return VolumeSpace { bytes(used + available), bytes(available) };
}

} // namespace sorvik
