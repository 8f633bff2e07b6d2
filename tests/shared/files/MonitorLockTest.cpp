#include "shared/files/MonitorLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;

TEST(MonitorLock, OneHolderAtATimeAndOnlyWhileItLives)
{
    test::TempDir dir;
    const SharedFiles container { dir / "state" / "com.qetra.DiskSorvik" };
    EXPECT_FALSE(MonitorLock::isHeld(container));
    EXPECT_EQ(MonitorLock::holder(container), std::nullopt);
    {
        MonitorLock first(container);
        ASSERT_EQ(first.claim(), MonitorLock::Claim::Acquired);
        EXPECT_EQ(MonitorLock::holder(container), ::getpid());
        MonitorLock second(container);
        EXPECT_EQ(second.claim(), MonitorLock::Claim::HeldElsewhere);
        // Looking does not take the lock, not even for a moment.
        EXPECT_TRUE(MonitorLock::isHeld(container));
        EXPECT_EQ(first.claim(), MonitorLock::Claim::Acquired);
    }
    EXPECT_FALSE(MonitorLock::isHeld(container));
    EXPECT_EQ(MonitorLock::holder(container), std::nullopt); // the pid left in the file means nothing now

    // A holder that dies without cleaning up leaves no stale lock.
    const pid_t child = ::fork();
    if (child == 0) {
        MonitorLock lock(container);
        ::_exit(lock.claim() == MonitorLock::Claim::Acquired ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    MonitorLock after(container);
    EXPECT_EQ(after.claim(), MonitorLock::Claim::Acquired);
}

TEST(MonitorLock, UnusableContainerFailsWithTheReason)
{
    test::TempDir dir;
    dir.write("state", "a file where the folder should be");
    MonitorLock lock(SharedFiles { dir / "state" });
    EXPECT_EQ(lock.claim(), MonitorLock::Claim::Failed);
    EXPECT_FALSE(lock.problem().empty());
}

// A pipe in the lock's place holds no monitor: looking finds no holder at once, rather than waiting for
// a writer that never comes.
TEST(MonitorLock, APipeInTheLocksPlaceIsNoHolder)
{
    test::TempDir dir;
    const SharedFiles container { dir.path() };
    ASSERT_EQ(::mkfifo((dir / std::string(MonitorLock::fileName)).c_str(), 0600), 0);
    EXPECT_FALSE(MonitorLock::isHeld(container));
    EXPECT_EQ(MonitorLock::holder(container), std::nullopt);
}
