/*
 * Checks the update records from the engine's answers to the text the user reads. The first tests
 * decode a fresh update check and the version answer, which also carries what was remembered from
 * an earlier check and the last update attempt. The later ones build values by hand to test when a
 * remembered version is offered again and what each update state says.
 */
#include "SorvikKit/records/UpdateInfo.h"

#include "tests/SorvikKit/EngineFixture.h"

#include <gtest/gtest.h>

using namespace sorvik;
using sorvik::test::engineLine;
using sorvik::test::engineResults;
using sorvik::test::with;
using sorvik::test::without;

TEST(UpdateInfo, DecodesTheCheckAndVersionAnswers)
{
    const auto info = json::decode<UpdateInfo>(engineResults("update-check.json"));
    EXPECT_EQ(info.latest, "1.10.0");
    EXPECT_TRUE(info.available);
    EXPECT_EQ(info.notes.size(), 2u);
    EXPECT_EQ(info.server, "updates.disksorvik.example");
    // The time is held as fractional seconds in a double, which cannot represent every millisecond
    // exactly, so it is rounded before the comparison.
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(info.checkedAt().time_since_epoch()),
              std::chrono::milliseconds(1'765'862'400'500));

    const auto version = json::decode<UpdateVersionInfo>(engineResults("version.json"));
    EXPECT_EQ(version.version, "1.4.0");
    EXPECT_EQ(version.latestKnown->checkedAtMs, 1'765'800'000'000u);
    EXPECT_FALSE(version.rememberedOffer());
    EXPECT_EQ(version.lastUpdate->failureNote(),
              "Update to 1.4.0 didn\u2019t finish: This copy was installed by the "
              "package manager; update it there.");

    // This build's engine refuses updates: the answer carries an error and no results.
    const auto refused = engineLine("update-check-unsigned.json");
    // With no results to decode, the error code is what tells this refusal apart from other
    // failures.
    EXPECT_EQ(refused["status"], "failed");
    EXPECT_FALSE(refused.contains("results"));
    EXPECT_EQ(json::decode<std::vector<EngineErrorEntry>>(refused["errors"]).at(0).code, "update_unsigned_build");
}

TEST(UpdateInfo, DecodingFailuresAndFallbacks)
{
    const auto info = engineResults("update-check.json");
    const auto version = engineResults("version.json");
    // The notes may be empty but not missing, as the loop below shows; the server may be missing.
    EXPECT_NO_THROW(json::decode<UpdateInfo>(with(info, "/notes", json::Json::array())));
    EXPECT_FALSE(json::decode<UpdateInfo>(without(info, "/server")).server);
    // A check time has to be a whole number that is not negative; -1 and 1.5 are both refused.
    for (const auto &input : { without(info, "/notes"), with(info, "/available", "yes"),
                               with(info, "/checked_at_ms", -1), with(info, "/checked_at_ms", 1.5) })
        EXPECT_THROW(json::decode<UpdateInfo>(input), json::DecodeError) << input.dump();

    // The version alone is enough, so an engine that has never checked or updated still gives a
    // readable answer.
    const auto bare = json::decodeText<UpdateVersionInfo>(R"({"version":"1.4.0"})");
    EXPECT_FALSE(bare.latestKnown);
    EXPECT_FALSE(bare.lastUpdate);
    // Without a version in the last update the note leaves the number out and keeps the reason.
    const auto noVersion = json::decode<UpdateVersionInfo>(without(version, "/last_update/version"));
    EXPECT_EQ(noVersion.lastUpdate->failureNote(),
              "Update didn\u2019t finish: This copy was installed by the package manager; update it there.");
    // The note exists only because of an error: a last update without one has nothing to report.
    EXPECT_FALSE(json::decode<UpdateVersionInfo>(without(version, "/last_update/error")).lastUpdate->failureNote());
    // The two optional parts are all or nothing in these fields: once a part is present, its time
    // and its error's message are required.
    for (const auto &input : { without(version, "/latest_known/checked_at_ms"), without(version, "/last_update/at_ms"),
                               without(version, "/last_update/error/message"), without(version, "/version") })
        EXPECT_THROW(json::decode<UpdateVersionInfo>(input), json::DecodeError) << input.dump();
}

TEST(UpdateInfo, RememberedOfferComparesVersionsAsNumbers)
{
    struct Case
    {
        const char *installed;
        const char *known;
        bool offered;
    };
    // Parts are compared as numbers. As text "1.10" would sort before "1.9", and "2.0.01" would
    // differ from "2.0.1", where here they are equal and give no offer.
    const Case cases[] = {
        { "1.9", "1.10", true },  { "1.10", "1.9", false },     { "1.4.0", "1.4.0", false },
        { "1.4", "1.4.1", true }, { "2.0.1", "2.0.01", false }, { "1.4.0", "1.4.0-rc1", true },
    };
    for (const auto &c : cases) {
        UpdateVersionInfo v { c.installed, UpdateVersionInfo::LatestKnown { c.known, 5000 }, std::nullopt };
        const auto offer = v.rememberedOffer();
        EXPECT_EQ(offer.has_value(), c.offered) << c.installed << " vs " << c.known;
        if (offer) {
            // The offer is rebuilt from what was remembered: it keeps the 5000 as its check time
            // but has no notes and no server, as neither was stored.
            EXPECT_EQ(*offer, (UpdateInfo { c.installed, c.known, true, {}, 5000, std::nullopt }));
        }
    }
}

TEST(UpdateState, StatusTexts)
{
    using S = UpdateState;
    const UpdateInfo info { "1.4.0", "1.5.0", true, {}, 0, std::nullopt };
    struct Case
    {
        UpdateState state;
        const char *text;
    };
    // A total of 0 shows no percentage, which also avoids dividing by it. Otherwise the share is
    // held between 0 and 100: 2048 of 1024 gives 100 and -3 gives 0. The case near the largest
    // 64-bit value must still give 50, although multiplying its byte count by 100 first would
    // overflow.
    const Case cases[] = {
        { { S::Idle {} }, "Not checked yet" },
        { { S::Checking {} }, "Checking\u2026" },
        { { S::UpToDate {} }, "Up to date" },
        { { S::Available { info } }, "1.5.0 is available" },
        { { S::Downloading { 0, 0 } }, "Downloading\u2026" },
        { { S::Downloading { 512, 1024 } }, "Downloading 50%" },
        { { S::Downloading { 21, 50 } }, "Downloading 42%" },
        { { S::Downloading { 2048, 1024 } }, "Downloading 100%" },
        { { S::Downloading { -3, 1024 } }, "Downloading 0%" },
        { { S::Downloading { std::numeric_limits<std::int64_t>::max() / 2, std::numeric_limits<std::int64_t>::max() } },
          "Downloading 50%" },
        { { S::Verifying {} }, "Verifying\u2026" },
        { { S::ReadyToRestart { "1.5.0" } }, "Restarting\u2026" },
        { { S::Failed { "The update check failed." } }, "The update check failed." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.state.statusText(), c.text) << c.text;

    auto other = info;
    other.notes = { "Faster" };
    // States compare by what they carry and not just by their case, so a change in the notes or in
    // the check time makes a different state.
    EXPECT_NE((S { S::Available { info } }), (S { S::Available { other } }));
    EXPECT_NE((S { S::UpToDate { json::SystemTime(std::chrono::seconds(1)) } }),
              (S { S::UpToDate { json::SystemTime(std::chrono::seconds(2)) } }));
}
