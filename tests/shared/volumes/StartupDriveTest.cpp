// The startup drive a drive scan covers, and its capacity summed over its file systems.

#include "shared/volumes/StartupDrive.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// The fixture's desktop: an NVMe disk holding /, /boot/efi and /home; USB disks and the rest elsewhere.
std::vector<MountedVolumes::MountEntry> desktopMounts()
{
    return MountedVolumes::parseMountInfo(test::readFile(test::TestPaths::fixtures() / "shared/mountinfo.txt"));
}

std::optional<StartupDrive::Disk> desktopDisk(unsigned major, unsigned minor)
{
    if (major == 259)
        return StartupDrive::Disk { "nvme0n1", false };
    if (major == 8)
        return StartupDrive::Disk { "sd" + std::to_string(minor / 16), minor == 17 };
    return std::nullopt;
}

} // namespace

TEST(StartupDrive, IsTheRootAndItsDisksMountsBeneathIt)
{
    const auto mounts = desktopMounts();
    EXPECT_EQ(StartupDrive::mountPoints(mounts, desktopDisk), (std::vector<std::string> { "/", "/boot/efi", "/home" }));

    // A second mount of /home's device elsewhere, and a mount hidden under another one, count once.
    auto more = mounts;
    more.push_back({ 259, 3, "/ana", "/srv/ana", "rw", "ext4", "/dev/nvme0n1p3", "rw" });
    more.push_back({ 259, 4, "/", "/var", "rw", "ext4", "/dev/nvme0n1p4", "rw" });
    more.push_back({ 0, 70, "/", "/var", "rw", "tmpfs", "tmpfs", "rw" });
    EXPECT_EQ(StartupDrive::mountPoints(more, desktopDisk), (std::vector<std::string> { "/", "/boot/efi", "/home" }));

    // A root on removable media, or on no disk at all, is the root alone.
    EXPECT_EQ(StartupDrive::mountPoints(mounts,
                                        [](unsigned, unsigned) {
                                            return std::optional(StartupDrive::Disk { "sdx", true });
                                        }),
              std::vector<std::string> { "/" });
    EXPECT_EQ(StartupDrive::mountPoints(mounts, [](unsigned, unsigned) { return std::optional<StartupDrive::Disk>(); }),
              std::vector<std::string> { "/" });
}

TEST(StartupDrive, CapacityAddsUpItsFileSystems)
{
    const auto space = [](const std::string &point) -> std::optional<VolumeSpace> {
        if (point == "/")
            return VolumeSpace { 100, 40 };
        if (point == "/home")
            return VolumeSpace { 900, 500 };
        if (point == "/huge")
            return VolumeSpace { INT64_MAX, INT64_MAX };
        return std::nullopt;
    };
    EXPECT_EQ(StartupDrive::capacity({ "/", "/home", "/gone" }, space, "debian-root"),
              (VolumeCapacity { "debian-root", 1000, 540, std::nullopt }));
    EXPECT_FALSE(StartupDrive::capacity({ "/gone", "/home" }, space, "x"));
    const auto huge = StartupDrive::capacity({ "/huge", "/huge", "/huge" }, space, "x");
    EXPECT_EQ(huge->totalBytes, UINT64_MAX); // sums stop at the largest value instead of wrapping
}

TEST(StartupDrive, CurrentReadsTheSystem)
{
    test::TempDir dir;
    dir.write("proc/self/mountinfo", test::readFile(test::TestPaths::fixtures() / "shared/mountinfo.txt"));
    dir.write("dev/nvme0n1p2", "");
    dir.mkdir("dev/disk/by-label");
    std::filesystem::create_symlink("../../nvme0n1p2", dir / "dev/disk/by-label/debian-root");
    VolumeSystem system;
    system.procRoot = dir / "proc";
    system.devRoot = dir / "dev";
    system.space = [](const std::string &point) -> std::optional<VolumeSpace> {
        return point == "/boot/efi" ? VolumeSpace { 1, 1 } : VolumeSpace { 100, 10 };
    };
    EXPECT_EQ(StartupDrive::current(system, desktopDisk), (VolumeCapacity { "debian-root", 201, 21, std::nullopt }));
    // Whatever this machine mounts, its drive can be measured.
    EXPECT_TRUE(StartupDrive::current());
}
