/*
 * Checks how a mount table becomes the list of volumes shown to the user, how the startup disk and
 * the home volume get their names and figures, and how raw block counts turn into bytes. Most
 * tests build a fake system in a temporary folder: a mount table, device files and label links on
 * disk, plus two callbacks for space and device traits. A test changes one of these pieces and
 * then calls the code, which takes the system as an argument. The pure rules are tested on
 * hand-made values instead, and the last checks read the machine the tests run on.
 */
#include "shared/volumes/BlockCounts.h"
#include "shared/volumes/MountedVolumes.h"
#include "shared/volumes/VolumeCapacity.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

using namespace sorvik;

namespace sorvik {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the type's own
// namespace; inside the unnamed one below it would not be used for failure messages.
void PrintTo(const MountedVolume &v, std::ostream *out)
{
    *out << v.id << " \"" << v.name << "\" " << v.totalBytes << "/" << v.freeBytes << (v.isInternal ? " internal" : "")
         << (v.isEjectable ? " ejectable" : "");
}
} // namespace sorvik

namespace {

// A desktop's mount table, device nodes and labels, with fixed sizes and device traits.
struct FakeSystem
{
    // The roots in system point into this folder, so the two are kept together for as long as a
    // test runs.
    test::TempDir dir;
    VolumeSystem system;

    FakeSystem()
    {
        dir.write("proc/self/mountinfo", test::readFile(test::TestPaths::fixtures() / "shared/mountinfo.txt"));
        // Ordinary files are enough here: device numbers come from the mount table and traits from
        // the callback below, while the label links need something to resolve to.
        for (const char *node : { "dev/sdb1", "dev/sdc1", "dev/sde1", "dev/sdf1", "dev/nvme0n1p2" })
            dir.write(node, "");
        dir.mkdir("dev/disk/by-label");
        // Targets are relative to the link's own folder, so ../../sdb1 leads to dev/sdb1. The name
        // holds the escape \x20 in plain characters, which has to come out as a space: "MY STICK".
        std::filesystem::create_symlink("../../sdb1", dir / "dev/disk/by-label/MY\\x20STICK");
        std::filesystem::create_symlink("../../nvme0n1p2", dir / "dev/disk/by-label/debian-root");
        system.procRoot = dir / "proc";
        system.devRoot = dir / "dev";
        // Root gets figures of its own, so a result shows which mount point was asked about. 80
        // free of 1000 is also below a tenth, which makes the startup disk count as low.
        system.space = [](const std::string &mountPoint) -> std::optional<VolumeSpace> {
            if (mountPoint == "/")
                return VolumeSpace { 1000, 80 };
            return VolumeSpace { 2000, 500 };
        };
        // Keyed by the device numbers in the mount table, for example 8:17 for /dev/sdb1. A test
        // that writes its own table has to reuse these numbers to get the same traits.
        system.traits = [](unsigned major, unsigned minor) {
            if (major == 8 && (minor == 17 || minor == 97))
                return VolumeDeviceTraits { true, true }; // USB sticks, one write-protected
            if (major == 8 && (minor == 33 || minor == 81))
                return VolumeDeviceTraits { false, true }; // USB disk that does not call itself removable
            if (major == 11)
                return VolumeDeviceTraits { true, false }; // the optical drive
            if (major == 7)
                return VolumeDeviceTraits { false, false, true }; // a disk image attached as a loop device
            return VolumeDeviceTraits {};
        };
    }
};

// Starts from a volume that passes the filter, so a test can spoil one property and know that this
// one decided the outcome.
MountedVolumes::Values values(std::string url, std::optional<std::string> name = std::nullopt)
{
    MountedVolumes::Values v;
    v.url = std::move(url);
    v.name = std::move(name);
    v.totalBytes = 100;
    v.freeBytes = 40;
    v.isLocal = true;
    v.isBrowsable = true;
    return v;
}

} // namespace

TEST(MountedVolumes, MountTableShowsAttachedLocalVolumesReadOnlyOnesToo)
{
    FakeSystem fake;
    const auto shown = MountedVolumes::current(fake.system);
    // Left out: "/", /boot/efi, /home, pseudo file systems, NFS and CIFS shares, the bind mount of a
    // subfolder, the second mount of the photo disk, the snap image. Read-only disks, a write-protected
    // stick, a DVD and a mounted disk image are listed; the last three can be ejected.
    const std::vector<MountedVolume> expected = {
        { "/media/ana/Archive", "Archive", 2000, 500, true, false },
        { "/run/media/ana/Backup 2024", "Backup 2024", 2000, 500, false, true },
        { "/data", "data", 2000, 500, true, false },
        { "/media/ana/debian-12-netinst", "debian-12-netinst", 2000, 500, false, true },
        { "/media/ana/HOLIDAY_DVD", "HOLIDAY_DVD", 2000, 500, false, true },
        { "/media/ana/My Photos", "My Photos", 2000, 500, false, true },
        { "/media/ana/STICK", "MY STICK", 2000, 500, false, true },
        { "/media/ana/Windows", "Windows", 2000, 500, true, false },
        { "/media/ana/WRITE LOCKED", "WRITE LOCKED", 2000, 500, false, true },
    };
    // Order counts as well as content. The stick mounted at STICK goes by its label "MY STICK" and
    // so follows "My Photos"; volumes without a label link, such as /data, are named by the last
    // part of their path.
    EXPECT_EQ(shown, expected);
}

TEST(MountedVolumes, ParsesEscapesAndOptionalFields)
{
    // The first line has two optional fields before the lone dash and the last has none, so the
    // fields after the dash can't be found by a fixed position. \040 and \134 are octal escapes
    // for a space and a backslash.
    const auto entries = MountedVolumes::parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/a\\040b\\134c rw,noatime master:1 shared:7 - ext3 /dev/root rw,errors=continue\n"
        "garbage line\n"
        "37 35 0:5 / /x rw - tmpfs none rw\n");
    // The malformed line is dropped without ending the parse. This must be an ASSERT because the
    // entries are indexed next.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0],
              (MountedVolumes::MountEntry { 98, 0, "/mnt1", "/mnt/a b\\c", "rw,noatime", "ext3", "/dev/root",
                                            "rw,errors=continue" }));
    EXPECT_EQ(entries[1].fsType, "tmpfs");
}

TEST(MountedVolumes, ShownRules)
{
    auto network = values("/mnt/net");
    network.isLocal = false;
    auto hidden = values("/mnt/hidden");
    // Not known to be browsable counts as not browsable.
    hidden.isBrowsable.reset();
    auto empty = values("/mnt/empty");
    empty.totalBytes = 0;
    auto noFree = values("/mnt/nofree");
    // Unknown free space hides a volume, whereas the negative figure below keeps it in the list
    // with 0 free.
    noFree.freeBytes.reset();
    auto negativeFree = values("/media/neg", "Neg");
    negativeFree.freeBytes = -5;
    auto removable = values("/media/r", "Removable");
    removable.isRemovable = true;
    auto internal = values("/media/i", "Internal");
    internal.isInternal = true;

    // The first four carry otherwise acceptable values, so their paths alone keep them out. Of the
    // twelve volumes passed in, four remain, ordered by name and not by input position.
    const auto shown = MountedVolumes::shown({ values("/"), values("/boot/efi"), values("/var/lib/x"),
                                               values("/run/user/1"), network, hidden, empty, noFree,
                                               values("/media/Backup", ""), negativeFree, removable, internal });
    const std::vector<MountedVolume> expected = {
        { "/media/Backup", "Backup", 100, 40, false, false },
        { "/media/i", "Internal", 100, 40, true, false },
        { "/media/neg", "Neg", 100, 0, false, false },
        { "/media/r", "Removable", 100, 40, false, true },
    };
    EXPECT_EQ(shown, expected);
}

TEST(MountedVolumes, SortsLikeAFileManager)
{
    // Digits compare as numbers and case is ignored, so "disk 2" precedes "Disk 10"; a plain byte
    // comparison would put the capital D first. Names differing only in case stay next to each
    // other.
    const auto shown = MountedVolumes::shown({ values("/media/a", "Disk 10"), values("/media/b", "disk 2"),
                                               values("/media/c", "Archive"), values("/media/d", "archive") });
    std::vector<std::string> names;
    for (const auto &v : shown)
        names.push_back(v.name);
    EXPECT_EQ(names, (std::vector<std::string> { "Archive", "archive", "disk 2", "Disk 10" }));
}

TEST(VolumeCapacity, StartupDiskIsNamedByItsLabel)
{
    FakeSystem fake;
    auto capacity = VolumeCapacity::startupDisk(true, fake.system);
    ASSERT_TRUE(capacity);
    // The name comes from the link to nvme0n1p2, the device mounted at root. With no figure in the
    // fourth field there is nothing to derive purgeable space from, hence none and not 0.
    EXPECT_EQ(*capacity, (VolumeCapacity { "debian-root", 1000, 80, std::nullopt }));
    EXPECT_FALSE(capacity->purgeableBytes());
    EXPECT_TRUE(capacity->isLow());

    // Without a label link the disk still gets a result, under a general name.
    std::filesystem::remove(fake.dir / "dev/disk/by-label/debian-root");
    EXPECT_EQ(VolumeCapacity::startupDisk(false, fake.system)->name, "Computer");

    // Without space figures there is no capacity at all, not one filled with zeros.
    fake.system.space = [](const std::string &) {
        return std::optional<VolumeSpace>();
    };
    EXPECT_FALSE(VolumeCapacity::startupDisk(false, fake.system));
}

TEST(VolumeCapacity, HomeVolumeOnlyWhenItIsAnotherFileSystem)
{
    struct Case
    {
        const char *name;
        std::string mountInfo;
        std::string home;
        std::optional<VolumeCapacity> expected;
    };
    // Device 259:2 is the root file system. A home mount with the same numbers is the same storage
    // and gives no volume of its own, whatever its type or subfolder; 259:3 is a different one.
    const std::string root = "22 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n";
    // The mount holding the home is matched by whole path parts, so /homework does not cover
    // /home/ana, and a trailing slash makes no difference. When two mounts share a mount point the
    // later one counts.
    const Case cases[] = {
        { "separate partition", root + "26 22 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n", "/home/ana",
          VolumeCapacity { "Home", 2000, 500, std::nullopt } },
        { "labelled, home is the mount point", root + "26 22 8:17 / /data rw - ext4 /dev/sdb1 rw\n", "/data/",
          VolumeCapacity { "MY STICK", 2000, 500, std::nullopt } },
        { "on the root file system", root + "26 22 259:3 / /homework rw - ext4 /dev/nvme0n1p3 rw\n", "/home/ana",
          std::nullopt },
        { "subvolume of the root file system", root + "26 22 259:2 /@home /home rw - btrfs /dev/nvme0n1p2 rw\n",
          "/home/ana", std::nullopt },
        { "covered by a later mount",
          root +
              "26 22 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n"
              "27 22 259:2 /@home /home rw - btrfs /dev/nvme0n1p2 rw\n",
          "/home/ana", std::nullopt },
        { "relative home", root + "26 22 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n", "home/ana", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fake;
        // Replaces the table the constructor copied in, so only the mounts of this case exist.
        fake.dir.write("proc/self/mountinfo", c.mountInfo);
        EXPECT_EQ(VolumeCapacity::homeVolume(c.home, fake.system), c.expected);
    }
}

TEST(VolumeCapacity, DerivedFigures)
{
    struct Case
    {
        VolumeCapacity capacity;
        std::uint64_t used;
        std::optional<std::uint64_t> purgeable;
        bool low;
    };
    // Used is total minus free, and purgeable is the fourth figure minus free: 150 - 100 = 50.
    // Both stop at 0 when the subtraction would go below it, as in 40 - 100 or 100 - 200; the
    // types are unsigned and would wrap. A volume of size 0 is not low.
    const Case cases[] = {
        { { "v", 1000, 99, std::nullopt }, 901, std::nullopt, true },
        { { "v", 1000, 100, 150 }, 900, 50, false }, // the bound is strictly below a tenth
        { { "v", 1000, 100, 40 }, 900, 0, false },
        { { "v", 0, 0, std::nullopt }, 0, std::nullopt, false },
        { { "v", 100, 200, std::nullopt }, 0, std::nullopt, false },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.capacity.usedBytes(), c.used);
        EXPECT_EQ(c.capacity.purgeableBytes(), c.purgeable);
        EXPECT_EQ(c.capacity.isLow(), c.low);
    }
}

// Blocks reserved for root are no one's space for the user: the used share matches df's.
TEST(BlockCounts, CapacityLeavesOutRootsReservedBlocks)
{
    struct Case
    {
        unsigned long long blocks, freeBlocks, available, blockSize;
        std::int64_t total, free;
    };
    // The reserve is free minus available and comes off the total: with 40 free and 0 available,
    // 1000 - 40 = 960. In the last case 2^62 blocks of 4096 bytes make 2^74, far beyond a signed
    // 64-bit number.
    const Case cases[] = {
        // 1000 blocks, 600 free of which 50 reserved: used 400, total 950, 42 % used as df says.
        { 1000, 600, 550, 4096, 950 * 4096, 550 * 4096 },
        { 1000, 600, 600, 1, 1000, 600 }, // nothing reserved
        { 1000, 40, 0, 1, 960, 0 }, // only the reserve is left: full for the user
        { 10, 20, 30, 1, 10, 10 }, // counts that contradict each other stay within the blocks
        { 1ULL << 62, 0, 0, 4096, INT64_MAX, 0 }, // saturates
    };
    for (const auto &c : cases) {
        const VolumeSpace space = BlockCounts { c.blocks, c.freeBlocks, c.available, c.blockSize }.space();
        EXPECT_EQ(space.totalBytes, c.total) << c.blocks << " " << c.freeBlocks << " " << c.available;
        EXPECT_EQ(space.freeBytes, c.free) << c.blocks << " " << c.freeBlocks << " " << c.available;
    }
    // The struct keyword is needed because a function has the same name.
    struct statvfs root = {};
    ASSERT_EQ(::statvfs("/", &root), 0);
    const auto space = VolumeSystem::statvfsSpace("/");
    ASSERT_TRUE(space);
    // Block counts are in units of f_frsize; f_bsize steps in when that is 0.
    const unsigned long long unit = root.f_frsize ? root.f_frsize : root.f_bsize;
    // Free space moves on a busy machine; the reserve does not.
    const auto reserved = static_cast<std::int64_t>((root.f_bfree - root.f_bavail) * unit);
    // Subtracting the reported total from the raw size leaves just the reserve, so the two
    // separate readings can be compared even if files change in between.
    EXPECT_EQ(static_cast<std::int64_t>(root.f_blocks * unit) - space->totalBytes, reserved);
}

TEST(MountedVolumes, RealMountTableReadsWithoutFailing)
{
    // Whatever this machine mounts, the root file system is never among the volumes shown.
    for (const auto &volume : MountedVolumes::current())
        EXPECT_NE(volume.id, "/");
    // Uses the real system by default, so the root file system here has to be found and measured.
    EXPECT_TRUE(VolumeCapacity::startupDisk(false));
}
