/*
 * Covers two calculations on disk space: how the used part of a volume's ring is divided among
 * categories and hidden space, and when a low-space warning is due. The ring cases each pass a
 * summary and a capacity to RingParts::make and compare the parts in order. The policy cases feed
 * one LowSpacePolicy a sequence of readings, because its answer depends on the armed state left by
 * the reading before.
 */
#include "shared/files/RingParts.h"
#include "shared/volumes/LowSpacePolicy.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Kind = RingParts::Part::Kind;

namespace {

WidgetSummary summaryOf(std::vector<std::uint64_t> categoryBytes, std::uint64_t hidden)
{
    WidgetSummary s;
    for (std::size_t i = 0; i < categoryBytes.size(); ++i)
        s.categories.push_back({ "c" + std::to_string(i), "C", categoryBytes[i] });
    s.hiddenBytes = hidden;
    return s;
}

} // namespace

TEST(RingParts, SplitsTheUsedArc)
{
    // The second number is the total and the third the free space, so the used arc here is 0.5 of
    // the ring.
    const VolumeCapacity half { "v", 1000, 500, std::nullopt };
    struct Case
    {
        const char *name;
        std::optional<WidgetSummary> summary;
        VolumeCapacity capacity;
        std::vector<RingParts::Part> parts;
    };
    // The parts share the used arc in proportion to their bytes: 30 and 10 on an arc of 0.5 give
    // 0.5 * 30 / 40 = 0.375 and 0.125. An empty category is dropped before ranks are given, so 40
    // gets rank 1 and not 2. With 5 of 100 free the disk is low, and a single used part of 0.95
    // replaces the breakdown. Free space above the total gives 0 rather than a wrapped unsigned
    // difference.
    const Case cases[] = {
        { "no summary", std::nullopt, { "v", 500, 100, std::nullopt }, { { Kind::used(), 0.8 } } },
        { "low disk hides the breakdown",
          summaryOf({ 10, 20 }, 0),
          { "v", 100, 5, std::nullopt },
          { { Kind::used(), 0.95 } } },
        { "empty categories take no rank",
          summaryOf({ 60, 0, 40 }, 0),
          half,
          { { Kind::category(0), 0.3 }, { Kind::category(1), 0.2 } } },
        { "hidden space comes last",
          summaryOf({ 30 }, 10),
          half,
          { { Kind::category(0), 0.375 }, { Kind::hidden(), 0.125 } } },
        { "only hidden bytes", summaryOf({ 0, 0 }, 10), half, { { Kind::hidden(), 0.5 } } },
        { "no categories, hidden space", summaryOf({}, 10), half, { { Kind::hidden(), 0.5 } } },
        { "no categories, no hidden space", summaryOf({}, 0), half, { { Kind::used(), 0.5 } } },
        { "all empty", summaryOf({ 0 }, 0), half, { { Kind::used(), 0.5 } } },
        { "zero capacity lists parts at zero",
          summaryOf({ 1, 3 }, 0),
          { "v", 0, 0, std::nullopt },
          { { Kind::category(0), 0.0 }, { Kind::category(1), 0.0 } } },
        { "free above total", std::nullopt, { "v", 100, 200, std::nullopt }, { { Kind::used(), 0.0 } } },
    };
    for (const auto &c : cases) {
        const auto parts = RingParts::make(c.summary, c.capacity);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(parts.size(), c.parts.size()) << c.name;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].kind, c.parts[i].kind) << c.name;
            EXPECT_NEAR(parts[i].fraction, c.parts[i].fraction, 1e-12) << c.name;
        }
    }
}

TEST(RingParts, PartIds)
{
    EXPECT_EQ((RingParts::Part { Kind::category(11), 0 }.id()), "category-11");
    EXPECT_EQ((RingParts::Part { Kind::hidden(), 0 }.id()), "hidden");
    EXPECT_EQ((RingParts::Part { Kind::used(), 0 }.id()), "used");
    EXPECT_NE(Kind::category(1), Kind::category(2));
}

TEST(LowSpacePolicy, WarnsOnceThenRearmsAboveTheBand)
{
    struct Step
    {
        std::uint64_t free;
        std::uint64_t total;
        bool notify;
        bool armedAfter;
    };
    // A warning disarms the policy, and it stays disarmed until free space reaches 12 percent: 119
    // of 1000 is not enough, 120 is. This gap keeps a disk hovering around a tenth from warning
    // again and again. A total of 0 neither warns nor changes the state.
    const Step steps[] = {
        { 100, 1000, false, true }, // exactly a tenth is not low
        { 99, 1000, true, false },  { 99, 1000, false, false }, { 119, 1000, false, false }, { 0, 0, false, false },
        { 120, 1000, false, true }, { 50, 1000, true, false },  { 0, 0, false, false },
    };
    LowSpacePolicy policy; // a fresh install starts armed
    for (const auto &s : steps) {
        // shouldNotify also updates isArmed, so it has to be called once per step and before the
        // state is compared.
        EXPECT_EQ(policy.shouldNotify(s.free, s.total), s.notify) << s.free << "/" << s.total;
        EXPECT_EQ(policy.isArmed, s.armedAfter) << s.free << "/" << s.total;
    }
    EXPECT_FALSE(LowSpacePolicy::isLow(0, 0));
    EXPECT_FALSE(LowSpacePolicy::isLow(100, 1000));
    EXPECT_TRUE(LowSpacePolicy::isLow(99, 1000));
}

TEST(LowSpacePolicy, StoredForm)
{
    EXPECT_EQ(LowSpacePolicy { false }.encoded(), R"({"isArmed":false})");
    EXPECT_EQ(LowSpacePolicy::decodedOrArmed(R"({"isArmed":false})"), LowSpacePolicy { false });
    // Text that cannot be decoded yields an armed policy, so a damaged setting does not silence
    // the next warning.
    for (const char *bad : { "{}", R"({"isArmed":"no"})", "", "[]" })
        EXPECT_EQ(LowSpacePolicy::decodedOrArmed(bad), LowSpacePolicy { true }) << bad;
}
