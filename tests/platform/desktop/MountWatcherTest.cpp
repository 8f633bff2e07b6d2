#include "platform/volumes/MountWatcher.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

using namespace sorvik;

// Mounting needs a mount table of the test's own, so nothing outside sees it: root (or a user
// namespace) is needed, else the test skips.
TEST(MountWatcher, ReportsAMountAndItsRemoval)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "cannot make a mount namespace here";
    test::ensureCoreApplication();
    test::TempDir dir;
    const auto point = dir.mkdir("stick");

    platform::MountWatcher watcher;
    ASSERT_TRUE(watcher.isWatching());
    int changes = 0;
    QObject::connect(&watcher, &platform::MountWatcher::changed, [&] { ++changes; });

    ASSERT_EQ(::mount("stick", point.c_str(), "tmpfs", 0, "size=1m"), 0);
    EXPECT_TRUE(test::runEventsUntil([&] { return changes == 1; }));
    ASSERT_EQ(::umount(point.c_str()), 0);
    EXPECT_TRUE(test::runEventsUntil([&] { return changes == 2; }));
}
