/*
 * Decodes engine answers, and copies of them with one field removed or replaced, into Checkup and
 * FixOutcome, then compares the fields and the texts built from them with fixed values. Two
 * outcomes of odd input are kept apart: an unknown word in a string field falls back to a
 * catch-all value, while a missing required field or a wrong JSON type throws DecodeError. Texts
 * are built with kEnglish, so the expected strings can be literals. The tests share no changing
 * state and can run in any order.
 */
#include "SorvikKit/records/Checkup.h"

#include "tests/SorvikKit/EngineFixture.h"
#include "tests/SorvikKit/EnglishFormat.h"

#include <gtest/gtest.h>

using namespace sorvik;

using sorvik::test::engineResults;
using sorvik::test::kEnglish;
using sorvik::test::with;
using sorvik::test::without;

TEST(Checkup, DecodesTheCheckupAnswer)
{
    const auto c = json::decode<Checkup>(engineResults("optimize-check.json"));
    // A wrong count has to end the test here, because the lines below index into checks.
    ASSERT_EQ(c.checks.size(), 5u);
    EXPECT_EQ(c.worthFixingCount(), 2);
    EXPECT_TRUE(c.checks[1].ticked);
    EXPECT_FALSE(c.checks[1].admin);
    EXPECT_TRUE(c.checks[2].admin);
    EXPECT_FALSE(c.checks[2].ticked);
    EXPECT_EQ(c.checks[0].measure->objectValue()->at("free_bytes"), JSONValue::number(31'200'000'000.0));
    ASSERT_TRUE(c.history);
    EXPECT_EQ(c.history->fixes, 7);
    EXPECT_EQ(c.history->line("16 Nov", kEnglish), "Since 16 Nov: 2.34 GB freed \u00b7 7 fixes");
    // 1500 bytes read as "2 KB", so kilobytes are rounded to a whole number, while the gigabytes
    // above keep two decimals. A count of one takes the singular "fix".
    EXPECT_EQ((Checkup::History { 0, 1500, 1 }.line("1 Jan", kEnglish)), "Since 1 Jan: 2 KB freed \u00b7 1 fix");

    // An unknown group word lands in "not checked" and nowhere else.
    const auto notChecked = c.items(Checkup::Item::Group::notChecked);
    ASSERT_EQ(notChecked.size(), 1u);
    EXPECT_EQ(notChecked[0].id, "spotlight");
    std::vector<std::string> worth;
    for (const auto &item : c.items(Checkup::Item::Group::worthFixing))
        worth.push_back(item.id);
    EXPECT_EQ(worth, (std::vector<std::string> { "thumbnails", "dns" }));
}

TEST(Checkup, DecodingFailuresAndFallbacks)
{
    const auto base = engineResults("optimize-check.json");
    // The history may be missing as a whole, but once present it must be complete: removing only
    // its fixes is among the failing inputs below.
    EXPECT_FALSE(json::decode<Checkup>(without(base, "/history")).history);
    EXPECT_EQ(json::decode<Checkup>(with(base, "/checks/0/group", "later")).checks[0].group,
              Checkup::Item::Group::notChecked);
    // Each input differs from the good answer in one place, so a throw can be put down to that
    // change. The string "true" is not taken for a boolean.
    const json::Json failing[] = {
        without(base, "/checks/0/group"), with(base, "/checks/0/group", 1),       without(base, "/checked_ms"),
        without(base, "/history/fixes"),  with(base, "/checks/1/ticked", "true"), without(base, "/checks/3/evidence"),
    };
    for (const auto &input : failing)
        EXPECT_THROW(json::decode<Checkup>(input), json::DecodeError) << input.dump();
}

TEST(FixOutcome, ChangeText)
{
    struct Case
    {
        const char *before;
        const char *after;
        std::optional<std::string> change;
    };
    // The first measure that differs gives the text: with count 5 on both sides, index_bytes is
    // shown instead. Fractions are cut off, not rounded, so 4210.7 reads "4,210". A negative
    // number, a wrong type or a value on one side only gives no text.
    const Case cases[] = {
        { R"({"count":120})", R"({"count":3})", "120 \u2192 3" },
        { R"({"count":4210.7})", R"({"count":0})", "4,210 \u2192 0" },
        { R"({"count":5,"index_bytes":1000000})", R"({"count":5,"index_bytes":0})", "1 MB \u2192 0 bytes" },
        { R"({"bytes":412000000})", R"({"bytes":0})", "412 MB \u2192 0 bytes" },
        { R"({"on":true})", R"({"on":false})", "On \u2192 Off" },
        { R"({"on":true,"indexing":false})", R"({"on":true,"indexing":true})", "Off \u2192 On" },
        { R"({"on":true})", R"({"on":true})", std::nullopt },
        { R"({"count":"5"})", R"({"count":3})", std::nullopt },
        { R"({"count":3})", R"({})", std::nullopt },
        { R"("on")", R"({"on":false})", std::nullopt },
        { R"({})", R"({})", std::nullopt },
        { R"({"count":-5})", R"({"count":2})", std::nullopt },
        { nullptr, R"({"count":2})", std::nullopt },
    };
    for (const auto &c : cases) {
        json::Json outcome { { "id", "x" }, { "result", "done" }, { "after", json::parse(c.after) } };
        // A null pointer leaves the key out altogether, which tests a missing "before" and not a
        // JSON null.
        if (c.before)
            outcome["before"] = json::parse(c.before);
        EXPECT_EQ(json::decode<FixOutcome>(outcome).change(kEnglish), c.change) << (c.before ? c.before : "none");
    }
}

TEST(FixOutcome, ResultWordsAreLenient)
{
    const std::pair<const char *, TaskOutcome::Result> cases[] = {
        { "done", TaskOutcome::Result::done },       { "unchanged", TaskOutcome::Result::unchanged },
        { "skipped", TaskOutcome::Result::skipped }, { "failed", TaskOutcome::Result::failed },
        { "Done", TaskOutcome::Result::other },      { "retried", TaskOutcome::Result::other },
    };
    // The words are matched case-sensitively, so "Done" becomes other. These inputs also show that
    // "before" and "after" may be absent.
    for (const auto &[word, result] : cases)
        EXPECT_EQ(json::decode<FixOutcome>(json::Json { { "id", "x" }, { "result", word } }).result, result) << word;
    EXPECT_THROW(json::decode<FixOutcome>(json::Json { { "id", "x" }, { "result", 1 } }), json::DecodeError);
    EXPECT_THROW(json::decode<FixOutcome>(json::Json { { "id", "x" } }), json::DecodeError);
}
