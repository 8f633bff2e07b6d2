#pragma once
// A file system's block counts as statvfs gives them, and the space they make for an ordinary user.
// The blocks reserved for root are neither free nor used for the user, so they are left out of the
// total, as df counts: used = blocks - free blocks, total = used + available blocks.

#include "shared/volumes/MountedVolumes.h"

namespace sorvik {

struct BlockCounts
{
    unsigned long long blocks = 0;
    unsigned long long freeBlocks = 0; // free, the reserve included
    unsigned long long availableBlocks = 0; // free for an ordinary user
    unsigned long long blockSize = 0;

    // Saturates at the largest byte count; counts that contradict each other stay within the blocks.
    VolumeSpace space() const;
};

} // namespace sorvik
