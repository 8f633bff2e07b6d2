// The startup drive a drive scan covers, and its capacity summed over its file systems.

#include "shared/volumes/StartupDrive.h"
#include "shared/volumes/StartupDriveReader.h"

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Read every ten seconds: the mount table is worked out once, each file system asked every time.
TEST(StartupDriveReader, ReadsTheMountTableOnlyAfterItChanged)
{
    test::TempDir dir;
    dir.write("proc/self/mountinfo", test::readFile(test::TestPaths::fixtures() / "shared/mountinfo.txt"));
    VolumeSystem system;
    system.procRoot = dir / "proc";
    system.devRoot = dir / "dev";
    int asked = 0;
    std::int64_t free = 10;
    system.space = [&](const std::string &) -> std::optional<VolumeSpace> {
        ++asked;
        return VolumeSpace { 100, free };
    };
    StartupDriveReader reader(system, desktopDisk);
    EXPECT_EQ(reader.read(), (VolumeCapacity { "Computer", 300, 30, std::nullopt }));
    free = 20;
    EXPECT_EQ(reader.read(), (VolumeCapacity { "Computer", 300, 60, std::nullopt }));
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(reader.layoutReads(), 1);
}

// The kernel's own mount table: a mount made after the first read is seen at the next one. Run in a
// mount namespace of its own, in a child process, so nothing outside the test sees the mount.
TEST(StartupDriveReader, SeesAMountOfTheKernelsTable)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        char result = 's'; // skipped: no namespace of our own
        const bool isolated = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        if (isolated && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
            StartupDriveReader reader;
            const bool first = reader.read().has_value() && reader.read().has_value() && reader.layoutReads() == 1;
            const bool mounted = ::mount("sorvik-test", "/tmp", "tmpfs", 0, nullptr) == 0;
            const bool seen = reader.read().has_value() && reader.layoutReads() == 2;
            const bool still = reader.read().has_value() && reader.layoutReads() == 2;
            result = !mounted ? 's' : first && seen && still ? 'y' : 'n';
        }
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], &result, 1);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char result = 0;
    ASSERT_EQ(::read(pipeEnds[0], &result, 1), 1);
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    if (result == 's')
        GTEST_SKIP() << "no mount namespace of our own here";
    EXPECT_EQ(result, 'y');
}
