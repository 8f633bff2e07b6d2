// What a deletion says when the disk gained much less than it deleted, and which mounts compress.

#include "engine/clean/DiskGain.h"
#include "engine/scan/Btrfs.h"

#include <gtest/gtest.h>

using namespace sorvik::engine;

TEST(DiskGain, SaysSoOnlyWhereMuchWasDeletedAndLessThanHalfGained)
{
    struct Case
    {
        std::uint64_t deleted;
        std::optional<std::uint64_t> gained;
        std::string said;
    };
    const std::string rest = ": snapshots, other copies or open files may still hold the rest.";
    const Case cases[] = {
        { 4'200'000'000, 300'000'000, "Deleted 4.2 GB. The disk gained only 300 MB" + rest },
        { 64'000'000, 0, "Deleted 64 MB. The disk gained only 0 bytes" + rest },
        { 63'999'999, 0, "" }, // too little to tell from other programs' writing
        { 4'200'000'000, 2'100'000'000, "" }, // half is enough
        { 4'200'000'000, 2'099'999'999, "Deleted 4.2 GB. The disk gained only 2.1 GB" + rest },
        { 4'200'000'000, 5'000'000'000, "" }, // others freed space meanwhile
        { 4'200'000'000, std::nullopt, "" }, // the free space could not be read
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.deleted) + " deleted");
        EXPECT_EQ(DiskGain::shortfallText(c.deleted, c.gained), c.said);
    }
}

TEST(Btrfs, CompressingMountOptions)
{
    const std::pair<const char *, bool> cases[] = {
        { "rw,compress=zstd:3,ssd,discard=async,space_cache=v2,subvolid=256,subvol=/root", true },
        { "rw,compress-force=lzo,subvol=/", true },
        { "rw,compress,subvol=/", true },
        { "rw,ssd,space_cache=v2,subvolid=5,subvol=/", false },
        { "rw,compress=no,subvol=/", false },
        { "rw,nocompress,subvol=/", false },
        { "", false },
    };
    for (const auto &[options, compresses] : cases)
        EXPECT_EQ(Btrfs::compresses(options), compresses) << options;
}
