/*
 * Checks how the disks behind "/" are found and what is read from them: byte counters for any
 * disk, a health report for NVMe drives. Each fixture case swaps only the mount table, and the
 * lookup goes from root device to whole disks, then to their byte totals or their controller.
 * Health is read through an NvmeAdmin whose two functions the tests replace, so the pages come
 * from memory. The last two tests run on the real machine, where no figure is known beforehand;
 * they compare calls with each other and skip when "/" has no block device.
 */
#include "system/DiskCounters.h"
#include "system/DriveHealthReader.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sorvik;

namespace {

const std::filesystem::path kDisks = test::TestPaths::fixtures() / "system/disks";

// The fixture's block devices, with the mount table of "/" chosen by name.
SystemRoots machine(const std::string &mounts)
{
    // Filled by position: mount table, sys tree, dev tree. The last two are shared by every case,
    // so a changed disk breaks all the cases whose root leads to it.
    return { kDisks / "roots" / mounts, kDisks / "sys", kDisks / "dev" };
}

// The caller supplies the sample's time, so a fixed instant lets the date be compared exactly.
constexpr auto kAt = std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000));

} // namespace

TEST(DiskCountersTest, FindsTheDisksUnderTheRootAndReadsTheirCounters)
{
    // An empty device means "/" leads to no block device, and empty bytes mean no sample at all;
    // "no-statistics" has the first without the second. Stacked devices resolve to what lies
    // beneath: dm-1 leads to nvme0n1 and gives the same totals as the plain "nvme" case. For md0
    // the expected figure covers both sda and sdb, 10000 sectors or 5,120,000 bytes read.
    const struct
    {
        const char *mounts;
        std::optional<std::string> device;
        std::vector<std::string> disks;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> bytes; // read, written
    } cases[] = {
        { "plain", "sda2", { "sda" }, { { 4000 * 512, 8000 * 512 } } },
        { "nvme", "nvme0n1p2", { "nvme0n1" }, { { 200000 * 512, 100000 * 512 } } },
        { "lvm-on-luks", "dm-1", { "nvme0n1" }, { { 200000 * 512, 100000 * 512 } } },
        { "md-raid1", "md0", { "sda", "sdb" }, { { 10000 * 512, 16000 * 512 } } },
        { "btrfs", "nvme0n1p2", { "nvme0n1" }, { { 200000 * 512, 100000 * 512 } } },
        { "mapper-source", "dm-1", { "nvme0n1" }, { { 200000 * 512, 100000 * 512 } } },
        { "bare-source", "nvme0n1p2", { "nvme0n1" }, { { 200000 * 512, 100000 * 512 } } },
        { "multipath", "nvme1n1p1", { "nvme1n1" }, { { 16384 * 512, 4096 * 512 } } },
        { "no-statistics", "sdc1", { "sdc" }, std::nullopt },
        { "overlay", std::nullopt, {}, std::nullopt },
        { "empty-source", std::nullopt, {}, std::nullopt },
        { "no-such-table", std::nullopt, {}, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mounts);
        const auto roots = machine(c.mounts);
        const auto device = DiskCounters::rootDeviceName(roots);
        EXPECT_EQ(device, c.device);
        // wholeDisks needs a device name, so the empty disk lists of the rootless cases are not
        // compared.
        if (device) {
            EXPECT_EQ(DiskCounters::wholeDisks(*device, roots), c.disks);
        }
        const auto sample = DiskCounters::read(kAt, roots);
        // Both optionals are dereferenced below, so a mismatch has to end the test here.
        ASSERT_EQ(sample.has_value(), c.bytes.has_value());
        if (!sample)
            continue;
        EXPECT_EQ(sample->date, kAt);
        EXPECT_EQ(sample->readBytes, c.bytes->first);
        EXPECT_EQ(sample->writtenBytes, c.bytes->second);
        EXPECT_EQ(sample->usedBytes, std::nullopt);
    }
}

// Every line counts, disks and partitions alike: the figure is compared with itself, never shown.
TEST(DiskCountersTest, AllSectorsAddUpEveryDeviceOfTheKernelsTable)
{
    // The first two terms are the sectors of sda from the "plain" case above; the rest come from
    // other lines of the table. The sum is 21072, in sectors and not bytes.
    EXPECT_EQ(DiskCounters::allSectors(machine("plain")), 4000 + 8000 + 3000 + 6000 + 56 + 16);
    EXPECT_EQ(DiskCounters::allSectors(machine("overlay")), std::nullopt);
}

TEST(DriveHealthReaderTest, AsksTheNvmeControllerUnderTheRoot)
{
    // A full-length page; only the byte checked below is set.
    std::vector<std::uint8_t> log(512, 0);
    log[5] = 7; // percent used
    // Spaces fill everything around the name, so the reader has to trim the padding to return just
    // the 12 characters copied to offset 24.
    std::vector<std::uint8_t> identify(4096, ' ');
    std::copy_n("Fixture NVMe", 12, identify.begin() + 24);

    // The controller is the disk's name without its namespace: nvme0n1 gives nvme0. SATA-style
    // names such as sda have none, also when they sit under a RAID. Capacity is sectors times 512,
    // so 1000215216 sectors make 512,110,190,592 bytes; ULL keeps the product in 64 bits.
    const struct
    {
        const char *mounts;
        std::optional<std::string> controller;
        std::optional<std::uint64_t> capacity;
    } cases[] = {
        { "nvme", "nvme0", 1000215216ULL * 512 },      { "lvm-on-luks", "nvme0", 1000215216ULL * 512 },
        { "multipath", "nvme1", 3907029168ULL * 512 }, { "plain", std::nullopt, std::nullopt },
        { "md-raid1", std::nullopt, std::nullopt },    { "overlay", std::nullopt, std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mounts);
        const auto roots = machine(c.mounts);
        // Declared inside the loop so that each case starts with no recorded requests; the lambda
        // below holds a reference to it.
        std::vector<std::filesystem::path> asked;
        NvmeAdmin admin;
        admin.readSmartLog = [&](const std::filesystem::path &controller) {
            asked.push_back(controller);
            return std::optional(log);
        };
        admin.readIdentify = [&](const std::filesystem::path &) {
            return std::optional(identify);
        };
        const auto health = DriveHealthReader::read(roots, admin);
        ASSERT_EQ(health.has_value(), c.controller.has_value());
        if (!health) {
            // Without an NVMe controller the log page must not even be requested.
            EXPECT_TRUE(asked.empty());
            continue;
        }
        // Comparing the whole vector also proves that there was exactly one request, and that it
        // went to the controller's node and not to the namespace or partition.
        EXPECT_EQ(asked, std::vector { roots.dev / *c.controller });
        EXPECT_EQ(health->percentUsed, 7);
        EXPECT_EQ(health->model, "Fixture NVMe");
        EXPECT_EQ(health->capacityBytes, c.capacity);
    }
}

TEST(DriveHealthReaderTest, WithoutTheLogPageThereIsNoReport)
{
    const auto roots = machine("nvme");
    NvmeAdmin refused;
    refused.readSmartLog = [](const std::filesystem::path &) {
        return std::optional<std::vector<std::uint8_t>>();
    };
    refused.readIdentify = [](const std::filesystem::path &) {
        return std::optional(std::vector<std::uint8_t>(4096));
    };
    EXPECT_EQ(DriveHealthReader::read(roots, refused), std::nullopt);

    NvmeAdmin shortPage;
    shortPage.readSmartLog = [](const std::filesystem::path &) {
        // Long enough to hold the wear byte at offset 5, yet the page is refused as a whole; no
        // partial report is made from it.
        return std::optional(std::vector<std::uint8_t>(64));
    };
    shortPage.readIdentify = refused.readIdentify;
    EXPECT_EQ(DriveHealthReader::read(roots, shortPage), std::nullopt);

    // Without identify data only the model is lost.
    NvmeAdmin noIdentify;
    noIdentify.readSmartLog = [](const std::filesystem::path &) {
        // All zeros but of full length, which is enough for a report.
        return std::optional(std::vector<std::uint8_t>(512));
    };
    // Both functions have the same signature, so the one that returns nothing can stand in here.
    noIdentify.readIdentify = refused.readSmartLog;
    const auto health = DriveHealthReader::read(roots, noIdentify);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->model, std::nullopt);
    // Capacity survives because it does not come from the identify data.
    EXPECT_EQ(health->capacityBytes, 1000215216ULL * 512);
}

TEST(DiskCountersMachineTest, ReadsTheRootDiskTwiceASecondApart)
{
    const auto device = DiskCounters::rootDeviceName();
    if (!device)
        GTEST_SKIP() << "\"/\" is not mounted from a block device here (an overlay or network root)";
    const auto first = DiskCounters::read(std::chrono::system_clock::now());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto second = DiskCounters::read(std::chrono::system_clock::now());
    ASSERT_TRUE(first) << *device;
    ASSERT_TRUE(second) << *device;
    // Equality is allowed, since an idle disk moves no bytes within the second.
    EXPECT_GE(second->readBytes, first->readBytes);
    EXPECT_GE(second->writtenBytes, first->writtenBytes);
    EXPECT_GT(second->date, first->date);
}

TEST(DriveHealthReaderMachineTest, ReportsOnlyWhatTheControllerGave)
{
    // The expected result is worked out from the machine itself: which controller lies under the
    // root, and whether this run may read its log page.
    const auto device = DiskCounters::rootDeviceName();
    if (!device)
        GTEST_SKIP() << "\"/\" is not mounted from a block device here (an overlay or network root)";
    std::optional<std::string> controller;
    for (const auto &disk : DiskCounters::wholeDisks(*device)) {
        // Keeps the first controller found when the root spans several disks; later disks are
        // passed over.
        if (!controller)
            controller = DriveHealthReader::controllerOf(disk);
    }
    const auto health = DriveHealthReader::read();
    if (!controller) {
        EXPECT_EQ(health, std::nullopt) << "no NVMe controller under " << *device;
        return;
    }
    // Reading the log page needs administrator rights; without them there is no report at all.
    if (NvmeAdmin::smartLog("/dev/" + *controller)) {
        EXPECT_TRUE(health) << *controller;
    } else {
        EXPECT_EQ(health, std::nullopt);
    }
}
