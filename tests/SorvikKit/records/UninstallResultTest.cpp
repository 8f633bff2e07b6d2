/*
 * Checks the records for two related answers: the result of uninstalling an app, and the leftovers
 * of apps that are already gone. Sample answers are decoded as they are and with single values
 * changed or removed, which shows the optional fields and the required ones. The remaining checks
 * cover what is derived from the records: a general cleanup result, whether anything was removed,
 * the reasons items were kept, and which leftovers can be ticked.
 */
#include "SorvikKit/records/UninstallResult.h"
#include "SorvikKit/records/DeletedAppLeftovers.h"

#include "tests/SorvikKit/EngineFixture.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::engineResults;
using sorvik::test::with;
using sorvik::test::without;

TEST(UninstallResult, DecodesTheUninstallAnswer)
{
    const auto r = json::decode<UninstallResult>(engineResults("uninstall.json"));
    EXPECT_EQ(r.app.bundleId, "org.gimp.GIMP");
    EXPECT_EQ(r.freedBytes, 507'764'736u);
    ASSERT_EQ(r.items.size(), 4u);
    EXPECT_EQ(r.items[2].outcome.result, CleanupResult::Outcome::Result::partial);
    EXPECT_EQ(r.items[2].outcome.reason, (CleanupResult::Reason { "in_use", std::nullopt }));
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].confidence, "low");
    EXPECT_EQ(r.kept[0].reason, "Shared with other apps, so it stays.");

    // The conversion carries the byte totals and the items over unchanged, so an uninstall can be
    // handled like any other cleanup.
    const auto c = r.cleanupResult();
    EXPECT_EQ(c.freedBytes, r.freedBytes);
    EXPECT_EQ(c.usedBeforeBytes, r.usedBeforeBytes);
    EXPECT_EQ(c.usedAfterBytes, r.usedAfterBytes);
    EXPECT_EQ(c.items, r.items);
}

TEST(UninstallResult, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("uninstall.json");
    struct Case
    {
        const char *what;
        json::Json input;
        bool decodes;
    };
    // Empty lists are valid but a missing kept list is not. The used space and the confidence may
    // be absent, and the confidence is free text, whereas an outcome word that is not known fails
    // the whole answer.
    const Case cases[] = {
        { "nothing deleted, nothing kept",
          with(with(base, "/items", json::Json::array()), "/kept", json::Json::array()), true },
        { "no used space", without(without(base, "/used_before_bytes"), "/used_after_bytes"), true },
        { "kept without confidence", without(base, "/kept/0/confidence"), true },
        { "kept with any confidence word", with(base, "/kept/0/confidence", "somewhat"), true },
        { "no kept list", without(base, "/kept"), false },
        { "kept without reason", without(base, "/kept/0/reason"), false },
        { "app without path", without(base, "/app/path"), false },
        { "unknown outcome", with(base, "/items/0/outcome/result", "moved"), false },
        { "item without outcome", without(base, "/items/1/outcome"), false },
    };
    for (const auto &c : cases) {
        if (c.decodes)
            EXPECT_NO_THROW(json::decode<UninstallResult>(c.input)) << c.what;
        else
            EXPECT_THROW(json::decode<UninstallResult>(c.input), json::DecodeError) << c.what;
    }
    // Relies on the case with both lists empty staying first in the table.
    const auto empty = json::decode<UninstallResult>(cases[0].input);
    // The freed total is taken from the answer and not added up from the items: it keeps its value
    // although no items are left.
    EXPECT_EQ(empty.cleanupResult().freedBytes, 507'764'736u);
    EXPECT_TRUE(empty.cleanupResult().items.empty());
}

TEST(UninstallResult, WhatCountsAsRemovedAndWhatStayed)
{
    using R = CleanupResult::Outcome::Result;
    // Builds a result with one item per outcome, all with the same path, since only the outcomes
    // matter for this question.
    auto resultWith = [](std::vector<CleanupResult::Outcome> outcomes) {
        UninstallResult r;
        for (auto &outcome : outcomes)
            r.items.push_back({ { "/opt/app", false }, std::nullopt, outcome });
        return r;
    };
    struct Case
    {
        std::vector<CleanupResult::Outcome> outcomes;
        bool removed;
    };
    // A deleted item counts even with an amount of 0. A partial one counts only with an amount
    // above zero, so 4096 does while 0 and no amount do not. Failed, refused and skipped items
    // never count, not even a failed one with 100, and neither does an empty list.
    const Case cases[] = {
        { {}, false },
        { { { R::deleted } }, true },
        { { { R::skipped }, { R::deleted, 0 } }, true },
        { { { R::partial, 4096 } }, true },
        { { { R::partial, 0 } }, false },
        { { { R::partial } }, false },
        { { { R::failed, 100 }, { R::refused }, { R::skipped } }, false },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(resultWith(cases[i].outcomes).removedSomething(), cases[i].removed) << i;

    auto first = json::decode<UninstallResult>(engineResults("uninstall.json"));
    auto second = first;
    second.kept[0].reason = "Needs an administrator.";
    // A run of several uninstalls with an empty result in the middle, which must add neither to
    // the count nor a stray separator to the reasons: 1 + 0 + 1 gives 2, and the two reasons are
    // joined by "; " in run order.
    const std::vector<UninstallResult> run { first, UninstallResult {}, second };
    EXPECT_EQ(UninstallResult::keptCount(run), 2u);
    EXPECT_EQ(UninstallResult::keptReasons(run), "Shared with other apps, so it stays.; Needs an administrator.");
}

TEST(DeletedAppLeftovers, DecodesTheLeftoversAnswer)
{
    const auto l = json::decode<DeletedAppLeftovers>(engineResults("leftovers.json"));
    ASSERT_EQ(l.groups.size(), 3u);
    const auto &spotify = l.groups[0];
    EXPECT_EQ(spotify.id(), "com.spotify.Client");
    EXPECT_EQ(spotify.offeredItems().size(), 2u);
    EXPECT_EQ(spotify.offeredBytes(), 1'126'400'000u);
    // Milliseconds become fractions of a second (in double precision).
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(spotify.lastChanged()->time_since_epoch()),
              std::chrono::milliseconds(1'765'843'200'123));

    const auto &thunderbird = l.groups[1];
    // A held group is still listed, with the reason in its detail, but gives no items to tick.
    EXPECT_FALSE(thunderbird.offered);
    EXPECT_EQ(thunderbird.held->detail, "Used in the last 30 days");
    EXPECT_TRUE(thunderbird.offeredItems().empty());

    // Offered by the engine, but its only item has a lossy path: nothing to tick.
    const auto &old = l.groups[2];
    EXPECT_TRUE(old.offered);
    EXPECT_TRUE(old.offeredItems().empty());
    EXPECT_EQ(old.offeredBytes(), 0u);
    EXPECT_FALSE(old.lastChanged());

    // The home folder passed in is shortened to "~" in the note. With nothing on the list there is
    // no note at all, rather than an empty text.
    EXPECT_EQ(l.notInspectedNote("/home/ann"), "Couldn\u2019t look in ~/.local/share/containers");
    EXPECT_FALSE(DeletedAppLeftovers {}.notInspectedNote("/home/ann"));
}

TEST(DeletedAppLeftovers, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("leftovers.json");
    const auto group = base["groups"][0];
    // The smallest group that decodes: an identifier, a size and a list of items, which may be
    // empty.
    auto minimal =
        json::Json::object({ { "bundle_id", "a.b" }, { "allocated_bytes", 0 }, { "items", json::Json::array() } });
    const auto plain = json::decode<DeletedAppLeftovers::Group>(minimal);
    EXPECT_FALSE(plain.offered);
    EXPECT_FALSE(plain.held);
    EXPECT_FALSE(plain.lastChangedUnixMs);
    // Null means the same as a missing flag, not offered; a value of another type, such as "yes"
    // below, is an error instead.
    EXPECT_FALSE(json::decode<DeletedAppLeftovers::Group>(with(minimal, "/offered", nullptr)).offered);
    // 1500 milliseconds is 1.5 seconds, which a double holds exactly, so this compares without
    // rounding.
    EXPECT_EQ(json::decode<DeletedAppLeftovers::Group>(with(minimal, "/last_changed_unix_ms", 1500)).lastChanged(),
              json::SystemTime(std::chrono::milliseconds(1500)));

    // Offered flag on the group alone makes nothing tickable.
    auto offeredGroup = with(group, "/items/0/offered", false);
    // The second item loses its flag altogether while the first has it set to false; both must
    // count as not offered.
    offeredGroup = without(offeredGroup, "/items/1/offered");
    EXPECT_TRUE(json::decode<DeletedAppLeftovers::Group>(offeredGroup).offeredItems().empty());

    // A group may lack the held part, but once it is there its detail is required. The list of
    // places not inspected must be present even if it is empty.
    const json::Json failing[] = {
        with(base, "/groups/1/held", json::Json { { "kind", "recently_used" } }),
        without(base, "/not_inspected"),
        without(base, "/groups/0/items/0/location"),
        with(base, "/groups/0/offered", "yes"),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<DeletedAppLeftovers>(input), json::DecodeError) << input.dump();
}
