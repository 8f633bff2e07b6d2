#include "helper/Activity.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

const Activity::Clock::time_point kStart {};

TEST(ActivityTest, ExitsOnlyAfterIdleTimeWithNothingCounting)
{
    Activity activity(30s, kStart);
    // Nothing ever began: the helper leaves 30 s after its start.
    EXPECT_EQ(activity.exitTime(), kStart + 30s);
    EXPECT_FALSE(activity.exitIfIdle(kStart + 29s));

    ASSERT_TRUE(activity.begin()); // a connection's first request
    ASSERT_TRUE(activity.begin()); // a second connection
    EXPECT_EQ(activity.exitTime(), std::nullopt);
    EXPECT_FALSE(activity.exitIfIdle(kStart + 100s));
    activity.end(kStart + 100s);
    EXPECT_FALSE(activity.exitIfIdle(kStart + 200s)); // one still counts
    activity.end(kStart + 200s);
    // The 30 s start when the count falls to zero.
    EXPECT_EQ(activity.exitTime(), kStart + 230s);
    EXPECT_FALSE(activity.exitIfIdle(kStart + 229s));
    EXPECT_TRUE(activity.exitIfIdle(kStart + 230s));
    // Once the helper has decided to leave, no new work starts.
    EXPECT_FALSE(activity.begin());
}

TEST(ActivityTest, ChangesWakeTheLoop)
{
    Activity activity(1s, kStart);
    const auto readable = [&] {
        std::uint64_t count = 0;
        return ::read(activity.changes(), &count, sizeof count) == sizeof count;
    };
    EXPECT_FALSE(readable());
    activity.begin();
    EXPECT_TRUE(readable());
    activity.end(kStart);
    activity.drainChanges();
    EXPECT_FALSE(readable());
}

} // namespace
