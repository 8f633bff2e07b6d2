// Folder listing paths, shares and notes; the Trash listing's places phrase.

#include "SorvikKit/records/Listing.h"
#include "SorvikKit/records/TrashListing.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Builds an entry of 10 bytes. With only a name given it is a folder with no state and an exact
// path; the lossy flag marks a name that was not kept exactly.
Listing::Entry entry(std::string name, Listing::Entry::Kind kind = Listing::Entry::Kind::folder,
                     std::optional<Listing::Entry::State> state = std::nullopt, bool lossy = false)
{
    return { { std::move(name), lossy }, kind, 10, state };
}

// Only the names matter to the places phrase, so the paths are made up and the counts and sizes
// stay 0.
TrashListing trashes(std::vector<std::string> names)
{
    TrashListing listing;
    for (auto &name : names)
        listing.trashes.push_back({ name, { "/t/" + name, false }, 0, 0, {} });
    return listing;
}

} // namespace

TEST(Listing, PathOfAnEntry)
{
    // A slash is added only when the folder's path doesn't already end in one, which covers both
    // the root and a path with a trailing slash.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        { "/", "home", "/home" },
        { "/home", "ana", "/home/ana" },
        { "/media/ana/", "Backup", "/media/ana/Backup" },
    };
    for (const auto &[folder, name, path] : cases)
        EXPECT_EQ((Listing::Directory { { folder, false }, 0 }.pathOf(entry(name))), path);
}

TEST(Listing, ShareIsCappedAndAbsentForAnEmptyFolder)
{
    const auto sized = [](std::uint64_t bytes) {
        return Listing::Entry { { "x", false }, {}, bytes, {} };
    };
    // A folder of 0 bytes has no share at all, which avoids dividing by zero. Otherwise the share
    // is entry over folder: 10 of 40 gives 0.25, and 80 of 40 would give 2 but is capped at 1.
    EXPECT_EQ((Listing::Directory { { "/", false }, 0 }.share(sized(5))), std::nullopt);
    EXPECT_EQ((Listing::Directory { { "/", false }, 40 }.share(sized(10))), 0.25);
    EXPECT_EQ((Listing::Directory { { "/", false }, 40 }.share(sized(80))), 1.0);
}

TEST(Listing, StateNotesAndWhatOpeningDoes)
{
    using Kind = Listing::Entry::Kind;
    using State = Listing::Entry::State;
    struct Case
    {
        Listing::Entry entry;
        std::optional<std::string> note;
        bool listed, previewed;
    };
    // A folder can be listed when it has no state or was read at least partly. Other folders,
    // files and symlinks are previewed instead, so the two answers are never both true. A lossy
    // name rules out both.
    const Case cases[] = {
        { entry("a"), std::nullopt, true, false },
        { entry("a", Kind::folder, State::read), std::nullopt, true, false },
        { entry("a", Kind::folder, State::partial), "Partly read", true, false },
        { entry("a", Kind::folder, State::unreadable), "Couldn't be read", false, true },
        { entry("a", Kind::folder, State::excluded), "Not scanned", false, true },
        { entry("a", Kind::folder, State::deferred), "Not scanned", false, true },
        { entry("a", Kind::file), std::nullopt, false, true },
        { entry("a", Kind::symlink), std::nullopt, false, true },
        { entry("a", Kind::folder, State::read, true), std::nullopt, false, false }, // lossy: neither
        { entry("a", Kind::file, std::nullopt, true), std::nullopt, false, false },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.entry.stateNote(), c.note);
        EXPECT_EQ(c.entry.canBeListed(), c.listed);
        EXPECT_EQ(c.entry.canBePreviewed(), c.previewed);
    }
}

TEST(Listing, FirstEntryOfAnIdentityWins)
{
    Listing listing;
    // Both entries have the same name and differ only in kind, so the kind tells which one the
    // lookup returned.
    listing.entries = { entry("same", Listing::Entry::Kind::file), entry("same", Listing::Entry::Kind::folder) };
    ASSERT_NE(listing.entry("same"), nullptr);
    EXPECT_EQ(listing.entry("same")->kind, Listing::Entry::Kind::file);
    EXPECT_EQ(listing.entry("other"), nullptr);
}

TEST(TrashListing, PlacesPhrase)
{
    // Each place carries its own "on". Two places are joined by "and" without a comma, while three
    // or more also take a comma before the "and".
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        { {}, "" },
        { { "This Computer" }, "on this computer" },
        { { "Backup" }, "on Backup" },
        { { "This Computer Backup" }, "on This Computer Backup" }, // only the exact name is special
        { { "This Computer", "Backup" }, "on this computer and on Backup" },
        { { "This Computer", "Backup", "Photos" }, "on this computer, on Backup, and on Photos" },
        { { "A", "B", "C", "D" }, "on A, on B, on C, and on D" },
    };
    for (const auto &[names, phrase] : cases)
        EXPECT_EQ(trashes(names).placesPhrase(), phrase);
}

TEST(TrashListing, EmptyListing)
{
    // A listing without trashes is valid input, and its phrase is an empty string instead of an
    // error.
    const auto listing = json::decodeText<TrashListing>(R"({"count":0,"allocated_bytes":0,"trashes":[]})");
    EXPECT_TRUE(listing.isEmpty());
    EXPECT_EQ(listing.placesPhrase(), "");
}
