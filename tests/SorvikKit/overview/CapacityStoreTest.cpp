// The capacity store: reads off the main thread, one at a time, publishing only changes, and the
// periodic refresh while the overview shows a drive.

#include "tests/support/ManualExecutor.h"

#include "SorvikKit/overview/CapacityStore.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

class CapacityStoreTest : public ::testing::Test
{
protected:
    CapacityStoreTest()
    {
        QObject::connect(&store, &CapacityStore::startupDiskChanged, [this] { ++changes; });
    }

    // Runs what was posted: the reads on the background executor, then their answers on the main one.
    void settle()
    {
        while (background.runUntilIdle() + main.runUntilIdle() > 0) { }
    }

    test::ManualExecutor main;
    test::ManualExecutor background;
    std::optional<VolumeCapacity> next = VolumeCapacity { "Computer", 1000, 400, std::nullopt };
    int reads = 0;
    int changes = 0;
    CapacityStore store { [this] {
                             ++reads;
                             return next;
                         },
                          main, background };
};

} // namespace

TEST_F(CapacityStoreTest, ReadsOnceAtATime)
{
    store.refresh();
    EXPECT_TRUE(store.isReading());
    store.refresh();
    settle();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(store.isReading());
    EXPECT_EQ(store.startupDisk(), next);
}

TEST_F(CapacityStoreTest, PublishesOnlyChanges)
{
    const VolumeCapacity first { "Computer", 1000, 400, std::nullopt };
    struct Step
    {
        std::optional<VolumeCapacity> read;
        VolumeCapacity shown;
        int changes;
    };
    const Step steps[] = {
        { first, first, 1 },
        { first, first, 1 }, // the same again: no change
        { VolumeCapacity { "Computer", 1000, 400, 420 }, { "Computer", 1000, 400, 420 }, 2 },
        { std::nullopt, { "Computer", 1000, 400, 420 }, 2 }, // a failed read keeps what is shown
        { VolumeCapacity { "Computer", 1000, 300, 420 }, { "Computer", 1000, 300, 420 }, 3 },
    };
    for (const auto &step : steps) {
        next = step.read;
        store.refresh();
        settle();
        EXPECT_EQ(store.startupDisk(), step.shown);
        EXPECT_EQ(changes, step.changes);
    }
}

TEST_F(CapacityStoreTest, KeepsFreshEveryTenSecondsWhileTheConditionHolds)
{
    bool visible = true;
    const auto loop = store.keepFresh([&] { return visible; });
    settle();
    EXPECT_EQ(reads, 1); // at once, without waiting

    main.advance(10s);
    settle();
    EXPECT_EQ(reads, 2);

    visible = false;
    main.advance(30s);
    settle();
    EXPECT_EQ(reads, 2);

    store.endKeepingFresh(loop);
    visible = true;
    main.advance(30s);
    settle();
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(main.hasPendingTimers());
}
