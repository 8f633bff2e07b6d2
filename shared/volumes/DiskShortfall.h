#pragma once
// When a deletion freed much less on the disk than it deleted: snapshots, other copies of the same data
// (reflinks) or programs holding the files open keep the space. One rule and one sentence, for the app's
// outcomes and the engine's terminal lines alike.

#include <cstdint>
#include <string>

namespace sorvik {

struct DiskShortfall
{
    // Below this, what the disk gained is too easily hidden by other programs writing meanwhile.
    static constexpr std::uint64_t kMinDeletedBytes = 64'000'000;

    // True when at least kMinDeletedBytes were deleted and the disk gained less than half of it.
    static bool applies(std::uint64_t deletedBytes, std::uint64_t gainedBytes)
    {
        return deletedBytes >= kMinDeletedBytes && gainedBytes < deletedBytes / 2;
    }

    // "Deleted 4.2 GB. The disk gained only 0.3 GB: snapshots, other copies or open files may still hold
    // the rest.", from the two sizes as the caller words them.
    static std::string sentence(const std::string &deleted, const std::string &gained)
    {
        return "Deleted " + deleted + ". The disk gained only " + gained +
            ": snapshots, other copies or open files may still hold the rest.";
    }
};

} // namespace sorvik
