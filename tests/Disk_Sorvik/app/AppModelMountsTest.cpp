// A volume mounted while the app runs: the started app model reads the Trash again. The test mounts in a
// mount namespace of its own, so nothing outside the test program sees the mount.

#include "tests/Disk_Sorvik/AppRig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace sorvik;

TEST(AppModelMounts, ABindMountedVolumeWithItsOwnTrashReloadsTheTrash)
{
    // The main thread's mount namespace is the process's: the mount table the app model watches.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "mounting needs the right to a mount namespace of our own";
    test::ensureCoreApplication();
    test::TempDir tree;
    const std::filesystem::path volume = tree.path() / "volume";
    const std::filesystem::path mountPoint = tree.path() / "mnt";
    std::filesystem::create_directories(volume / (".Trash-" + std::to_string(::getuid())) / "files");
    std::filesystem::create_directories(volume / (".Trash-" + std::to_string(::getuid())) / "info");
    std::filesystem::create_directories(mountPoint);

    test::AppRig rig;
    rig.engine.script("empty-trash", test::engineLine("empty-trash-list.json"));
    rig.startIdle();
    ASSERT_TRUE(rig.model.isWorkStarted());
    const auto settle = [&](auto condition) {
        return test::runEventsUntil([&] {
            rig.run();
            return condition();
        });
    };
    const std::size_t before = rig.engine.count("empty-trash");

    ASSERT_EQ(::mount(volume.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr), 0);
    EXPECT_TRUE(settle([&] { return rig.engine.count("empty-trash") > before; }));
    const std::size_t mounted = rig.engine.count("empty-trash");

    ASSERT_EQ(::umount(mountPoint.c_str()), 0);
    EXPECT_TRUE(settle([&] { return rig.engine.count("empty-trash") > mounted; }));
}
