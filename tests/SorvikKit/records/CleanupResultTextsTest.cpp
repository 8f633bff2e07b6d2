// The texts shown after a deletion: summary, in-use and kept-copies notes, what changed since the scan, items
// left behind, merging.

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/EnglishFormat.h"

#include "SorvikKit/records/CleanupNotes.h"
#include "SorvikKit/records/CleanupResult.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::kEnglish;

namespace {

using Result = CleanupResult::Outcome::Result;

// Reason and error number stay empty unless given, so a case spells out just what its text depends
// on. Only the LeftBehind test passes error numbers.
CleanupResult::Item item(std::string path, Result result, std::optional<CleanupResult::Reason> reason = std::nullopt,
                         std::optional<std::int32_t> errorNumber = std::nullopt)
{
    CleanupResult::Item i;
    i.path = { std::move(path), false };
    i.outcome.result = result;
    i.outcome.reason = std::move(reason);
    i.outcome.errorNumber = errorNumber;
    return i;
}

// The detail is free text, from which inUseNote() takes the app's name; the code "in_use" alone
// names nobody.
CleanupResult::Reason inUse(std::string detail)
{
    return { "in_use", std::move(detail) };
}

// Freed bytes get a fixed non-zero value, which the notes don't show but the merging test relies
// on for its overflow.
CleanupResult withItems(std::vector<CleanupResult::Item> items)
{
    CleanupResult r;
    r.freedBytes = 1'500'000;
    r.items = std::move(items);
    return r;
}

} // namespace

TEST(CleanupResultTexts, Summary)
{
    struct Case
    {
        std::uint64_t freed;
        std::optional<std::uint64_t> before, after;
        std::vector<CleanupResult::Item> items;
        std::string expected;
    };
    // The used part is dropped when both figures format alike: 80'000'000'000 and 80'000'001'000
    // both read "80 GB", although the bytes differ. In the last case /a is deleted and /b is in
    // use, which leaves /c to /g and gives "skipped 5".
    const Case cases[] = {
        { 1'500'000, std::nullopt, std::nullopt, {}, "Freed 1.5 MB" },
        { 0, 80'000'000'000, 78'800'000'000, {}, "Freed 0 bytes \u00b7 used 80 GB \u2192 78.8 GB" },
        // equal texts, or one side unknown: no used part
        { 2'000, 80'000'000'000, 80'000'001'000, {}, "Freed 2 KB" },
        { 2'000, 80'000'000'000, std::nullopt, {}, "Freed 2 KB" },
        // in-use skips are left to the in-use note; every other non-deleted item counts
        { 1'000,
          std::nullopt,
          std::nullopt,
          { item("/a", Result::deleted), item("/b", Result::skipped, inUse("in use by Mail")),
            item("/c", Result::skipped), item("/d", Result::failed), item("/e", Result::refused),
            item("/f", Result::partial), item("/g", Result::skipped, CleanupResult::Reason { "no_other_copy", {} }) },
          "Freed 1 KB \u00b7 skipped 5" },
    };
    // The result is filled in field by field because withItems() would fix the freed bytes.
    for (const auto &c : cases) {
        CleanupResult r;
        r.freedBytes = c.freed;
        r.usedBeforeBytes = c.before;
        r.usedAfterBytes = c.after;
        r.items = c.items;
        EXPECT_EQ(r.summary(kEnglish), c.expected);
    }
}

TEST(CleanupResultTexts, InUseNoteNamesEachAppOnce)
{
    struct Case
    {
        std::vector<CleanupResult::Item> items;
        std::optional<std::string> expected;
    };
    // Names are compared after the known wording is stripped, so "in use by Mail" and "Mail is
    // running" are one app and the note says "it". A detail in neither form is used whole, hence
    // "In use by In use by Files". In the last case A to E are five names: three are shown, the
    // other two become "+2", and the second A adds nothing.
    const Case cases[] = {
        { {}, std::nullopt },
        { { item("/a", Result::skipped, inUse("in use by Mail")),
            item("/b", Result::skipped, inUse("Mail is running")) },
          "In use by Mail. Quit it and delete again." },
        // a bare reason string has no detail, so no name
        { { item("/a", Result::skipped, CleanupResult::Reason { "in_use", std::nullopt }) }, std::nullopt },
        // only skipped items count; prefixes are case-sensitive; other details are the name as is
        { { item("/a", Result::failed, inUse("in use by Mail")), item("/b", Result::skipped, inUse("In use by Files")),
            item("/c", Result::skipped, inUse("Editor")) },
          "In use by In use by Files, Editor. Quit them and delete again." },
        { { item("/1", Result::skipped, inUse("in use by A")), item("/2", Result::skipped, inUse("B is running")),
            item("/3", Result::skipped, inUse("C")), item("/4", Result::skipped, inUse("in use by D")),
            item("/5", Result::skipped, inUse("E is running")), item("/6", Result::skipped, inUse("in use by A")) },
          "In use by A, B, C +2. Quit them and delete again." },
    };
    // The argument is the end of the sentence, so each caller can name its own action.
    for (const auto &c : cases)
        EXPECT_EQ(withItems(c.items).inUseNote("delete again"), c.expected);

    // Without an argument the note ends in "clean again". The in-use item is not in
    // skippedCount(), otherwise the summary and this note would both report it.
    const auto one = withItems({ item("/a", Result::skipped, inUse("in use by Mail")) });
    EXPECT_EQ(one.inUseNote(), "In use by Mail. Quit it and clean again.");
    EXPECT_EQ(one.skippedCount(), 0);
}

TEST(CleanupResultTexts, KeptCopiesNote)
{
    const CleanupResult::Reason noOtherCopy { "no_other_copy", std::nullopt };
    EXPECT_EQ(withItems({ item("/a", Result::deleted) }).keptCopiesNote(), std::nullopt);
    EXPECT_EQ(withItems({ item("/a", Result::skipped, noOtherCopy) }).keptCopiesNote(),
              "Kept 1 copy, because no other copy of it is left.");
    // The result counts as well as the reason: /c failed, so it is not a kept copy and the number
    // stays at 2.
    EXPECT_EQ(withItems({ item("/a", Result::skipped, noOtherCopy), item("/b", Result::skipped, noOtherCopy),
                          item("/c", Result::failed, noOtherCopy) })
                  .keptCopiesNote(),
              "Kept 2 copies, because no other copy of them is left.");

    // The other copies are there but changed since the scan: the copy is kept and the user told to scan.
    const CleanupResult::Reason copiesChanged { "copies_changed", std::nullopt };
    // For copies_changed it is a refused item that counts as kept, unlike no_other_copy, where the
    // items counted are skipped ones.
    EXPECT_EQ(withItems({ item("/a", Result::refused, copiesChanged) }).keptCopiesNote(),
              "Kept 1 copy, because its other copies changed since the scan. Scan again, and the duplicates are "
              "looked for anew.");
    // Each reason gets its own sentence with its own count, so the singular "it" and the plural
    // "their" can stand in one note.
    EXPECT_EQ(withItems({ item("/a", Result::skipped, noOtherCopy), item("/b", Result::refused, copiesChanged),
                          item("/c", Result::refused, copiesChanged) })
                  .keptCopiesNote(),
              "Kept 1 copy, because no other copy of it is left. Kept 2 copies, because their other copies changed "
              "since the scan. Scan again, and the duplicates are looked for anew.");
}

TEST(CleanupResultTexts, ChangedNoteSaysWhatTheScanNoLongerDescribesAndToScanAgain)
{
    const CleanupResult::Reason changed { "changed_since_scan", std::nullopt };
    const CleanupResult::Reason appeared { "appeared_since_scan", std::nullopt };
    struct Case
    {
        std::vector<CleanupResult::Item> items;
        std::optional<std::string> expected;
    };
    // Reason and result together choose the wording. Skipped and failed items are "kept", partial
    // ones "partly deleted". An item with new files in it is called a folder, and so is a partly
    // deleted one. The advice to scan again comes once at the end, even after two sentences, and
    // in-use items play no part.
    const Case cases[] = {
        { { item("/a", Result::deleted), item("/b", Result::skipped, inUse("in use by Mail")) }, std::nullopt },
        { { item("/a", Result::skipped, changed) },
          "Kept 1 item, because it changed since the scan. Scan again to see what is there now." },
        { { item("/a", Result::skipped, changed), item("/b", Result::failed, changed) },
          "Kept 2 items, because they changed since the scan. Scan again to see what is there now." },
        { { item("/d", Result::partial, changed) },
          "Partly deleted 1 folder, because files in it changed since the scan. Scan again to see what is there "
          "now." },
        { { item("/d", Result::skipped, appeared), item("/e", Result::skipped, appeared) },
          "Kept 2 folders, because new files appeared in them after the scan. Scan again to see what is there "
          "now." },
        { { item("/a", Result::skipped, changed), item("/d", Result::partial, appeared),
            item("/e", Result::partial, appeared) },
          "Kept 1 item, because it changed since the scan. Partly deleted 2 folders, because new files appeared in "
          "them after the scan. Scan again to see what is there now." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanupNotes::changed(withItems(c.items), kEnglish), c.expected);

    // One note for the bars: kept copies, then what changed, then the apps that held files.
    const auto all =
        withItems({ item("/a", Result::skipped, inUse("in use by Mail")), item("/b", Result::skipped, changed),
                    item("/c", Result::skipped, CleanupResult::Reason { "no_other_copy", {} }) });
    EXPECT_EQ(CleanupNotes::kept(all, "delete again", kEnglish),
              "Kept 1 copy, because no other copy of it is left. Kept 1 item, because it changed since the scan. "
              "Scan again to see what is there now. In use by Mail. Quit it and delete again.");
    // With nothing to report the result is nullopt and not an empty string, so a caller can test
    // for it to decide whether to show a note.
    EXPECT_EQ(CleanupNotes::kept(withItems({ item("/a", Result::deleted) }), "delete again"), std::nullopt);
}

TEST(CleanupResultTexts, LeftBehind)
{
    // Thirteen items go in and nine come out. The deleted one, the in-use one, the kept copy and
    // the skip without a reason are left out; the first has nothing to report, and in-use files
    // and kept copies have notes of their own.
    const auto r = withItems({
        item("/d/deleted", Result::deleted),
        item("/d/locked-part", Result::partial, std::nullopt, 1),
        item("/d/grown", Result::partial, CleanupResult::Reason { "appeared_since_scan", std::nullopt }),
        item("/d/new-only", Result::skipped, CleanupResult::Reason { "appeared_since_scan", std::nullopt }),
        item("/d/changed", Result::skipped, CleanupResult::Reason { "changed_since_scan", std::nullopt }),
        item("/d/in-use", Result::skipped, inUse("in use by Mail")),
        item("/d/kept", Result::skipped, CleanupResult::Reason { "no_other_copy", std::nullopt }),
        item("/d/no-reason", Result::skipped),
        item("/d/denied", Result::failed, std::nullopt, 13),
        item("/d/folder/", Result::failed),
        item("/d/busy", Result::failed, std::nullopt, 16),
        item("/d/system", Result::refused),
        item("/d/\u202Efdp.tmp", Result::failed, std::nullopt, 13),
    });
    // The entries follow the order of the items. Partial results put "partly deleted" before the
    // cause. Error number 1 reads as locked and 13 as no permission; 16 has no wording of its own
    // and gets the general text, as does a failure without a number. The name is the last path
    // component, found even when the path ends in a slash, as "/d/folder/" does.
    const std::vector<CleanupResult::LeftBehind> expected {
        { "locked-part", "partly deleted, locked" },
        { "grown", "partly deleted, new files appeared in it" },
        { "new-only", "new files appeared in it" },
        { "changed", "changed since it was listed" },
        { "denied", "no permission" },
        { "folder", "couldn't be deleted" },
        { "busy", "couldn't be deleted" },
        { "system", "not allowed" },
        // a name is shown with what would reorder it escaped
        { "\\u202efdp.tmp", "no permission" },
    };
    EXPECT_EQ(r.leftBehind(), expected);
}

TEST(CleanupResultTexts, FixtureAnswersReadAsTheViewsShowThem)
{
    // In this answer the freed figure agrees with the used ones: 229.31 less 225.55 is 3.76. The
    // item held by Files appears in the in-use note and is not part of "skipped 1".
    const auto clean = json::decode<CleanupResult>(test::engineLine("clean.json").at("results"));
    EXPECT_EQ(clean.summary(kEnglish), "Freed 3.76 GB \u00b7 used 229.31 GB \u2192 225.55 GB \u00b7 skipped 1");
    EXPECT_EQ(clean.inUseNote(), "In use by Files. Quit it and clean again.");
    EXPECT_EQ(clean.leftBehind(), (std::vector<CleanupResult::LeftBehind> { { "codex-tui.log", "no permission" } }));

    // The kept copy is reported by its note alone and is missing from leftBehind(), so the user
    // doesn't read about it twice.
    const auto apply = json::decode<CleanupResult>(test::engineLine("apply.json").at("results"));
    EXPECT_EQ(apply.keptCopiesNote(), "Kept 1 copy, because no other copy of it is left.");
    EXPECT_EQ(apply.leftBehind(),
              (std::vector<CleanupResult::LeftBehind> { { "old-backup.tar", "changed since it was listed" },
                                                        { "target", "partly deleted, locked" } }));
}

TEST(CleanupResultTexts, MergingRunsFromFirstBeforeToLastAfter)
{
    CleanupResult first = withItems({ item("/a", Result::deleted) });
    first.usedBeforeBytes = 100;
    first.usedAfterBytes = 90;
    CleanupResult second = withItems({ item("/b", Result::failed) });
    // Added to the 1'500'000 freed by the first result, a plain 64-bit sum would wrap round to
    // 1'499'999.
    second.freedBytes = std::numeric_limits<std::uint64_t>::max();
    second.usedBeforeBytes = 90;
    second.usedAfterBytes = 70;

    // The second run starts at the 90 where the first one ended. That middle value is dropped, and
    // the merged result spans 100 to 70.
    const CleanupResult merged = first.merging(second);
    EXPECT_EQ(merged.freedBytes, std::numeric_limits<std::uint64_t>::max()); // saturates, never wraps
    EXPECT_EQ(merged.usedBeforeBytes, 100u);
    EXPECT_EQ(merged.usedAfterBytes, 70u);
    ASSERT_EQ(merged.items.size(), 2u);
    // The items of the first result come before those of the second.
    EXPECT_EQ(merged.items[0].path.display, "/a");
    EXPECT_EQ(merged.items[1].path.display, "/b");
}
