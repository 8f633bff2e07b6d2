// Which Trash items are ticked and in what order the sheet lists them: the rules the delete list rests on.

#include "SorvikKit/cleaning/TrashSelection.h"
#include "SorvikKit/cleaning/TrashSort.h"

#include <gtest/gtest.h>

#include <set>

using namespace sorvik;
using Item = TrashListing::Trash::Item;
using Paths = std::vector<std::string>;

namespace {

// `day` counts whole 24-hour days from the clock's epoch, so an item from day 3 is newer than one
// from day 1. Without a day, trashedAt is left as Item initializes it, which gives the sort test
// its undated items.
Item item(std::string path, std::uint64_t bytes, std::optional<int> day = std::nullopt, bool lossy = false)
{
    Item shown;
    shown.path = { std::move(path), lossy };
    shown.allocatedBytes = bytes;
    if (day)
        shown.trashedAt = json::SystemTime(std::chrono::hours(24 * *day));
    return shown;
}

// Wraps the item lists into folders /t0, /t1 and so on, in argument order. The items bring their
// own full paths and nothing checks that these match the folder, so callers have to keep the two
// in step.
TrashListing listing(std::vector<std::vector<Item>> folders)
{
    TrashListing shown;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        TrashListing::Trash trash;
        trash.name = "Trash " + std::to_string(i);
        trash.path = { "/t" + std::to_string(i), false };
        trash.items = std::move(folders[i]);
        // Counted from trash.items, because folders[i] has just been moved from.
        trash.count = std::int64_t(trash.items.size());
        shown.count += trash.count;
        shown.trashes.push_back(std::move(trash));
    }
    return shown;
}

Paths names(const std::vector<Item> &items)
{
    Paths out;
    for (const auto &shown : items)
        out.push_back(shown.path.display);
    return out;
}

} // namespace

TEST(TrashSelection, TicksCountOnlyListedItemsInListingOrder)
{
    const auto all =
        listing({ { item("/t0/b", 10), item("/t0/a", 20), item("/t0/lossy", 5, {}, true) }, { item("/t1/c", 30) } });
    TrashSelection selection(all);
    // A lossy path is never ticked: deleting it could name another file.
    EXPECT_EQ(selection.tickedPaths(all), (Paths { "/t0/b", "/t0/a", "/t1/c" }));
    // 10 + 20 + 30; the 5 bytes of the lossy item stay out.
    EXPECT_EQ(selection.tickedBytes(all), 60u);
    // The two questions differ on purpose: allTicked is false because the lossy item is listed but
    // unticked, while the folder's state below leaves that item out and reads as ticked.
    EXPECT_FALSE(selection.allTicked(all));
    EXPECT_EQ(selection.state(all.trashes[0]), TrashSelection::GroupState::ticked);

    selection.set(all.trashes[0], false);
    EXPECT_EQ(selection.state(all.trashes[0]), TrashSelection::GroupState::unticked);
    // Unticking the folder left /t1/c alone, so ticking /t0/a again gives one tick in each folder.
    selection.toggle("/t0/a");
    EXPECT_EQ(selection.state(all.trashes[0]), TrashSelection::GroupState::mixed);
    EXPECT_EQ(selection.tickedPaths(all), (Paths { "/t0/a", "/t1/c" }));

    // A new listing drops the ticks of items that left; new items come in unticked.
    const auto later = listing({ { item("/t0/b", 10), item("/t0/new", 7) }, {} });
    TrashSelection kept = selection;
    kept.ticked.insert("/gone");
    // The set still holds /t0/a, /t1/c and /gone here, but none of them is in the later listing,
    // so the count is already zero before keepListed prunes the set.
    EXPECT_EQ(kept.tickedItemCount(later), 0u);
    kept.keepListed(later);
    EXPECT_TRUE(kept.ticked.empty());
    EXPECT_EQ(kept.state(later.trashes[1]), TrashSelection::GroupState::unticked);
    // With no items at all there is nothing left unticked, so even an empty selection counts as
    // all ticked.
    EXPECT_TRUE(TrashSelection().allTicked(listing({ {}, {} })));
}

TEST(TrashSelection, AFolderStateLooksOnlyAtItemsThatCanBeTicked)
{
    using State = TrashSelection::GroupState;
    const auto folder = listing({ { item("/t0/a", 1), item("/t0/b", 2), item("/t0/lossy", 3, {}, true) } });
    const auto lossyOnly = listing({ { item("/t0/lossy", 3, {}, true) } });
    struct Case
    {
        const char *name;
        // A reference, so both listings above have to outlive the table.
        const TrashListing &shown;
        std::set<std::string> ticked;
        State state;
        // What a click on the folder's box leaves: it unticks only a ticked folder.
        State afterClick;
    };
    const Case cases[] = {
        { "every tickable item ticked", folder, { "/t0/a", "/t0/b" }, State::ticked, State::unticked },
        { "none ticked", folder, {}, State::unticked, State::ticked },
        { "one of two ticked", folder, { "/t0/b" }, State::mixed, State::ticked },
        { "only a lossy item", lossyOnly, {}, State::unticked, State::unticked },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TrashSelection selection;
        selection.ticked = c.ticked;
        const auto &trash = c.shown.trashes[0];
        EXPECT_EQ(selection.state(trash), c.state);
        // The click rule: a mixed folder is completed rather than cleared. A folder with just a
        // lossy item is asked to tick as well, yet stays unticked because nothing in it can be.
        selection.set(trash, selection.state(trash) != State::ticked);
        EXPECT_EQ(selection.state(trash), c.afterClick);
        EXPECT_FALSE(selection.isTicked("/t0/lossy"));
    }
}

TEST(TrashSort, OrdersByTheChosenKeyWithNamesBreakingTies)
{
    // B.txt, a.txt and b.txt tie at 10 bytes, so the size order is 99, then those three by name,
    // then 1. By date it is days 3, 2, 1, then the undated b.txt and c by name. Letter case does
    // not separate a from B: a plain byte order would put B.txt first.
    const std::vector<Item> items = { item("/t/B.txt", 10, 1), item("/t/a.txt", 10, 3), item("/t/b.txt", 10),
                                      item("/t/big", 99, 2), item("/t/c", 1) };
    struct Case
    {
        const char *raw;
        Paths order;
    };
    const Case cases[] = {
        { "size", { "/t/big", "/t/a.txt", "/t/B.txt", "/t/b.txt", "/t/c" } },
        { "date", { "/t/a.txt", "/t/big", "/t/B.txt", "/t/b.txt", "/t/c" } },
        { "name", { "/t/a.txt", "/t/B.txt", "/t/b.txt", "/t/big", "/t/c" } },
    };
    for (const auto &c : cases) {
        const auto sort = TrashSort::fromRaw(c.raw);
        ASSERT_TRUE(sort) << c.raw;
        EXPECT_EQ(names(sort->sorted(items)), c.order) << c.raw;
        EXPECT_EQ(sort->rawValue(), c.raw);
    }
    // Raw values match exactly, including case and spaces. fromRaw reports an unknown one as no
    // sort, while stored falls back to sorting by size.
    for (const char *unknown : { "Size", "size ", "" }) {
        EXPECT_FALSE(TrashSort::fromRaw(unknown)) << unknown;
        EXPECT_EQ(TrashSort::stored(unknown).key, TrashSort::Key::size) << unknown;
    }
}
