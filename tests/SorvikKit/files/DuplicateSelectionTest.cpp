// The rules of ticked duplicate copies: one copy of every set always stays, lossy copies are never
// ticked, Keep Newest / Keep Oldest with equal and missing dates, the bytes a deletion frees, and the
// ticks carried to a new answer.

#include "SorvikKit/files/DuplicateSelection.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvik;
using Keep = DuplicateSelection::Keep;
using Member = DuplicatesResult::Member;
using Group = DuplicatesResult::Group;
using Paths = std::set<std::string>;

namespace {

struct Copy
{
    std::string path;
    std::optional<std::int64_t> modified;
    bool lossy = false;
    bool clone = false;
    std::uint64_t bytes = 100;
};

Group set(const std::string &sha, std::vector<Copy> copies, std::uint64_t reclaimable = 0)
{
    Group group { sha, 100, reclaimable, {} };
    for (const auto &c : copies)
        group.members.push_back(Member { { c.path, c.lossy }, c.bytes, c.modified, c.clone, false });
    return group;
}

DuplicatesResult answer(std::vector<Group> groups)
{
    return DuplicatesResult { { { "/home/ann", false } }, 1'000'000, 0, std::move(groups) };
}

DuplicateSelection ticks(Paths paths)
{
    return DuplicateSelection { std::move(paths) };
}

} // namespace

TEST(DuplicateSelection, EverySetKeepsOneCopyThatIsNotLossy)
{
    const Group two = set("a", { { "/a1" }, { "/a2" } });
    const Group withLossy = set("b", { { "/b1" }, { "/b?", std::nullopt, true }, { "/b3" } });
    const Group allLossy = set("c", { { "/c?1", std::nullopt, true }, { "/c?2", std::nullopt, true } });

    DuplicateSelection selection = DuplicateSelection().toggling(two.members[0], two);
    EXPECT_EQ(selection.paths, Paths { "/a1" });
    EXPECT_FALSE(selection.canToggle(two.members[1], two)) << "the last unticked copy of a set";
    EXPECT_EQ(selection.toggling(two.members[1], two), selection);
    EXPECT_TRUE(selection.canToggle(two.members[0], two)) << "unticking is always allowed";
    EXPECT_TRUE(selection.toggling(two.members[0], two).empty());

    // The lossy copy counts as the unticked one, so both others may go; it can never be ticked itself.
    selection =
        DuplicateSelection().toggling(withLossy.members[0], withLossy).toggling(withLossy.members[2], withLossy);
    EXPECT_EQ(selection.paths, (Paths { "/b1", "/b3" }));
    EXPECT_FALSE(selection.canToggle(withLossy.members[1], withLossy));

    for (const auto &member : allLossy.members)
        EXPECT_FALSE(DuplicateSelection().canToggle(member, allLossy));
    EXPECT_TRUE(DuplicateSelection::keeping(Keep::newest, answer({ allLossy })).empty());

    // A lossy path that somehow sits among the ticks is neither ticked, counted nor handed over.
    const DuplicateSelection stale = ticks({ "/b?" });
    EXPECT_FALSE(stale.isTicked(withLossy.members[1]));
    EXPECT_EQ(stale.tickCount(answer({ withLossy })), 0u);
}

TEST(DuplicateSelection, KeepNewestAndOldestChooseByDateAndTiesKeepTheEarlierCopy)
{
    struct Case
    {
        const char *name;
        std::vector<Copy> copies;
        Keep keep;
        Paths ticked;
    };
    const Case cases[] = {
        { "newest of 100, 300, 300", { { "/1", 100 }, { "/2", 300 }, { "/3", 300 } }, Keep::newest, { "/1", "/3" } },
        { "oldest of 100, 300, 300", { { "/1", 100 }, { "/2", 300 }, { "/3", 300 } }, Keep::oldest, { "/2", "/3" } },
        { "equal dates keep the first", { { "/1", 50 }, { "/2", 50 } }, Keep::oldest, { "/2" } },
        { "oldest passes over an undated first copy",
          { { "/1" }, { "/2", 300 }, { "/3", 200 } },
          Keep::oldest,
          { "/1", "/2" } },
        { "newest passes over an undated first copy", { { "/1" }, { "/2", 300 } }, Keep::newest, { "/1" } },
        { "an undated later copy never wins", { { "/1", 10 }, { "/2" } }, Keep::oldest, { "/2" } },
        { "no dates keep the first", { { "/1" }, { "/2" }, { "/3" } }, Keep::newest, { "/2", "/3" } },
        { "a lossy copy is never ticked", { { "/1", 900 }, { "/2?", 1, true }, { "/3", 5 } }, Keep::newest, { "/3" } },
        { "a clone is ticked like any copy", { { "/1", 1, false, true }, { "/2", 2 } }, Keep::newest, { "/1" } },
        { "a single copy ticks nothing", { { "/1", 1 } }, Keep::newest, {} },
    };
    for (const auto &c : cases) {
        const auto result = answer({ set("s", c.copies) });
        EXPECT_EQ(DuplicateSelection::keeping(c.keep, result).paths, c.ticked) << c.name;
    }

    // A second choice starts over: no tick of the first survives, in this set or another.
    const auto result = answer({ set("s", { { "/1", 100 }, { "/2", 300 } }), set("t", { { "/x" }, { "/y" } }) });
    const auto newest = DuplicateSelection::keeping(Keep::newest, result);
    EXPECT_EQ(newest.paths, (Paths { "/1", "/y" }));
    EXPECT_EQ(DuplicateSelection::keeping(Keep::oldest, result).paths, (Paths { "/2", "/y" }));
}

TEST(DuplicateSelection, FreedBytesTakeTheEnginesFigureOnlyWhenOneCopyIsLeft)
{
    // Three copies, the engine's saving differs from the sum of the copies on purpose.
    const Group three = set("s", { { "/1" }, { "/2", std::nullopt, false, true }, { "/3" } }, 170);
    const auto result = answer({ three });
    struct Case
    {
        Paths ticked;
        std::uint64_t freed;
    };
    const Case cases[] = {
        { {}, 0 },
        { { "/1" }, 100 },
        { { "/2" }, 0 }, // a clone shares its storage
        { { "/1", "/2" }, 170 }, // one copy left: the engine's figure
        { { "/1", "/3" }, 170 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ticks(c.ticked).freedBytes(result), c.freed)
            << c.ticked.size() << " ticked, first " << (c.ticked.empty() ? "" : *c.ticked.begin());

    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() - 10;
    const auto big = answer({ set("a", { { "/a1" }, { "/a2" } }, huge), set("b", { { "/b1" }, { "/b2" } }, huge) });
    EXPECT_EQ(ticks({ "/a1", "/b1" }).freedBytes(big), std::numeric_limits<std::uint64_t>::max()) << "saturates";
}

TEST(DuplicateSelection, TicksListInAnswerOrderAndCarryOverOnlyWhereStillValid)
{
    const auto result = answer({ set("a", { { "/a1" }, { "/a2" }, { "/a3" } }), set("b", { { "/b1" }, { "/b2" } }) });
    const auto selection = ticks({ "/b1", "/a3", "/a1", "/gone" });
    EXPECT_EQ(selection.tickedPaths(result), (std::vector<std::string> { "/a1", "/a3", "/b1" }));
    EXPECT_EQ(selection.tickCount(result), 3u) << "a path that is no copy does not count";

    // In the new answer /a2 is gone, so the ticks of set a would cover it whole and go; set b keeps its
    // tick; /b1 became lossy in set c and is not carried.
    const auto next = answer({ set("a", { { "/a1" }, { "/a3" } }), set("b", { { "/b2" }, { "/b3" } }),
                               set("c", { { "/b1", std::nullopt, true }, { "/c2" } }) });
    EXPECT_TRUE(selection.pruned(next).empty());
    EXPECT_EQ(ticks({ "/a1", "/b2" }).pruned(next).paths, (Paths { "/a1", "/b2" }));
}
