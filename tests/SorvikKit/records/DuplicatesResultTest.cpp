/*
 * Checks how a duplicates answer decodes and how a file's folder is cut into breadcrumbs. Both
 * decoding tests start from the same JSON fixture: one reads it as it stands, the other feeds
 * copies altered by with and without, so a failure traces back to a single change. The crumb test
 * uses no fixture and runs a table of paths, home folders and roots through a static function.
 */
#include "SorvikKit/records/DuplicatesResult.h"

#include "tests/SorvikKit/EngineFixture.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::engineResults;
using sorvik::test::with;
using sorvik::test::without;

TEST(DuplicatesResult, DecodesTheDuplicatesAnswer)
{
    const auto d = json::decode<DuplicatesResult>(engineResults("duplicates.json"));
    EXPECT_EQ(d.roots, (std::vector<PathValue> { { "/home/ann", false } }));
    EXPECT_EQ(d.minSizeBytes, 1'000'000u);
    ASSERT_EQ(d.groups.size(), 2u);
    EXPECT_EQ(d.groups[0].name(), "beach.jpg");
    EXPECT_EQ(d.groups[1].name(), "intro.flac");
    const auto &members = d.groups[1].members;
    EXPECT_FALSE(members[0].modified());
    EXPECT_FALSE(members[0].otherNames);
    EXPECT_TRUE(members[1].otherNames);
    EXPECT_TRUE(members[2].clone);
    // Whole seconds, not milliseconds: 1.7 billion is November 2023.
    EXPECT_EQ(d.groups[0].members[1].modified()->time_since_epoch(), std::chrono::seconds(1'700'000'000));
}

TEST(DuplicatesResult, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("duplicates.json");
    const auto noMembers = json::decode<DuplicatesResult>(with(base, "/groups/0/members", json::Json::array()));
    // An empty member list is not malformed, so name() has to cope with a group that has nothing
    // to take a name from.
    EXPECT_EQ(noMembers.groups[0].name(), "");
    const json::Json failing[] = {
        without(base, "/groups/0/members/0/clone"),
        without(base, "/roots"),
        with(base, "/groups/0/members/0/modified_unix", 1.5),
        without(base, "/groups/1/sha256"),
        with(base, "/roots/0", "/home/ann"),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<DuplicatesResult>(input), json::DecodeError) << input.dump();
}

TEST(DuplicatesResult, FolderCrumbs)
{
    using Crumbs = std::vector<std::string>;
    const std::vector<PathValue> home { { "/home/ann", false } };
    const std::vector<PathValue> nested { { "/home/ann", false }, { "/home/ann/Projects", false } };
    struct Case
    {
        const char *path;
        const char *home;
        std::vector<PathValue> roots;
        Crumbs crumbs;
    };
    // The file name is dropped, and the folders below the matching root follow the root's own
    // name. With /home/ann and /home/ann/Projects both as roots, the deeper one wins in either
    // order. With no matching root the crumbs start at the top: /media/ann/Backup/a.jpg gives
    // media, ann, Backup. A trailing slash is ignored, so in /home/ann/Music/ the last part,
    // Music, is dropped like a file name.
    const Case cases[] = {
        { "/home/ann/Pictures/2019/a.jpg", "/home/ann", home, { "Home", "Pictures", "2019" } },
        { "/home/ann/a.jpg", "/home/ann", home, { "Home" } },
        { "/media/ann/Backup/a.jpg", "/home/ann", home, { "media", "ann", "Backup" } },
        { "/home/ann/Projects/site/a.png", "/home/ann", nested, { "Projects", "site" } },
        { "/home/ann/Projects/site/a.png",
          "/home/ann",
          { { "/home/ann/Projects", false }, { "/home/ann", false } },
          { "Projects", "site" } },
        // A root must be followed by "/" to hold a folder.
        { "/home/anna/a.jpg", "/home/anna", { { "/home/ann", false } }, { "home", "anna" } },
        // The home folder names the crumb only when it is exactly the root.
        { "/home/ann/Music/a.mp3", "/home/ann/", home, { "ann", "Music" } },
        { "/srv/data/x/a.bin", "/home/ann", { { "/", false } }, { "/", "srv", "data", "x" } },
        { "/a.txt", "/home/ann", home, {} },
        { "/home/ann/Music/", "/home/ann", home, { "Home" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(DuplicatesResult::folderCrumbs(c.path, c.home, c.roots), c.crumbs) << c.path;
}
