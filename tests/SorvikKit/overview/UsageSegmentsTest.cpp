// The slices of used space and where they lie on the ring.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/overview/UsageRingGeometry.h"
#include "SorvikKit/overview/UsageSegments.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

Breakdown::Bucket bucket(std::string id, std::uint64_t bytes)
{
    return { id, "Label " + id, bytes, 1, std::nullopt };
}

Listing folderOf(std::uint64_t size, const std::vector<std::uint64_t> &entries)
{
    Listing listing;
    listing.directory = { { "/data", false }, size };
    for (std::size_t i = 0; i < entries.size(); ++i)
        listing.entries.push_back(
            { { "e" + std::to_string(i), false }, Listing::Entry::Kind::file, entries[i], std::nullopt });
    return listing;
}

std::vector<std::string> idsOf(const std::vector<UsageSegment> &segments)
{
    std::vector<std::string> ids;
    for (const auto &s : segments)
        ids.push_back(s.id);
    return ids;
}

} // namespace

TEST(UsageSegments, DriveSlicesAreBucketsLargestFirstThenHiddenSpace)
{
    const auto segments =
        UsageSegments::drive({ bucket("a", 100), bucket("empty", 0), bucket("b", 300), bucket("c", 100) }, 500, 500);
    EXPECT_EQ(idsOf(segments), (std::vector<std::string> { "b", "a", "c", "hidden" }));
    EXPECT_EQ(segments[0], (UsageSegment { "b", UsageSegment::Kind::forBucket("b"), "Label b", 300, 0.3 }));
    EXPECT_EQ(segments[3], (UsageSegment { "hidden", UsageSegment::Kind::hidden(), "Hidden space", 500, 0.5 }));

    const auto noHidden = UsageSegments::drive({ bucket("a", 100) }, 400, std::nullopt);
    EXPECT_EQ(idsOf(noHidden), std::vector<std::string> { "a" });
    EXPECT_DOUBLE_EQ(noHidden[0].fraction, 0.25);
    EXPECT_EQ(UsageSegments::drive({ bucket("a", 100) }, 0, std::nullopt)[0].fraction, 0.0); // zero total

    const auto fromFixture = json::decode<Breakdown>(test::engineResults("breakdown.json"));
    const auto drive = UsageSegments::drive(fromFixture.buckets, fromFixture.totalAllocatedBytes, std::nullopt);
    EXPECT_EQ(drive.front().id, "media");
    EXPECT_EQ(drive.size(), fromFixture.buckets.size());
}

TEST(UsageSegments, FolderSlicesAreTheFirstEightEntriesAndTheRest)
{
    const auto ten = UsageSegments::folder(folderOf(10, std::vector<std::uint64_t>(10, 1)));
    ASSERT_EQ(ten.size(), 9u);
    EXPECT_EQ(ten[7], (UsageSegment { "item:e7", UsageSegment::Kind::forItem(7), "e7", 1, 0.1 }));
    EXPECT_EQ(ten[8], (UsageSegment { "other", UsageSegment::Kind::other(), "Other", 2, 0.2 }));

    // Empty entries take no slice; entries larger than the folder leave no rest and are capped.
    const auto over = UsageSegments::folder(folderOf(10, { 0, 8, 6 }));
    EXPECT_EQ(idsOf(over), (std::vector<std::string> { "item:e1", "item:e2" }));
    EXPECT_EQ(over[1].kind, UsageSegment::Kind::forItem(1));
    EXPECT_EQ(UsageSegments::folder(folderOf(0, { 5 }))[0].fraction, 0.0);
    EXPECT_EQ(UsageSegments::share(30, 20), 1.0);
}

TEST(UsageRingGeometry, StretchesAndHits)
{
    const std::vector<UsageSegment> halves { { "a", UsageSegment::Kind::forBucket("a"), "A", 1, 0.5 },
                                             { "b", UsageSegment::Kind::forBucket("b"), "B", 1, 0.5 } };
    const auto stretches = UsageRingGeometry::stretches(halves, 0.8);
    EXPECT_EQ(stretches, (std::vector<UsageRingGeometry::Stretch> { { "a", 0, 0.4 }, { "b", 0.4, 0.8 } }));

    // A ring of diameter 100 and line width 10: its centre line has radius 45.
    struct Case
    {
        double x, y;
        std::optional<std::string> hit;
    };
    const Case cases[] = {
        { 50, 5, "a" }, // the very top: position 0
        { 95, 50, "a" }, // level with the centre on the right: position 0.25
        { 50, 95, "b" }, // the bottom: 0.5
        { 5, 50, "b" }, // the left: 0.75
        { 25, 15, std::nullopt }, // about 0.9: the free part of the ring
        { 50, 50, std::nullopt }, // the hole
        { 50, 13.1, std::nullopt }, // just inside the band's inner edge less the slack
        { 50, 12.9, "a" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(UsageRingGeometry::hitSegment(c.x, c.y, stretches, 100, 10, 3), c.hit) << c.x << "," << c.y;
}
