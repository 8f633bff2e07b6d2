/*
 * Covers how the engine's history answer becomes a UsageHistory and how stored data is read back.
 * isStorableAnswer judges the answer as a whole by its status, version and exit code, while
 * fromEngineOutput decodes the results and throws json::DecodeError when they do not fit. Encoding
 * and decoding must then give back an equal value, with optional parts left out of the text when
 * they are unset. The WidgetSummary test holds that type to the same rules.
 */
#include "shared/history/UsageHistory.h"
#include "shared/files/SharedFiles.h"

#include <gtest/gtest.h>

using namespace sorvik;
using namespace std::chrono;

namespace {

const system_clock::time_point kAt = system_clock::time_point(seconds(1'800'000'000));

// The argument is pasted in as raw JSON and must be a complete array, or the whole answer stops
// being valid.
std::string answerWithChanges(const std::string &changes)
{
    return R"({"id":"h1","event":"result","schema_version":5,"command":"history","status":"ok","errors":[],)"
           R"("results":{"volume":{"name":"Computer","uuid":"u-1","total_bytes":100,"used_bytes":60,"free_bytes":40},)"
           R"("changes":)" +
        changes + "}}";
}

} // namespace

TEST(UsageHistory, DecodesTheEngineAnswer)
{
    struct Case
    {
        const char *name;
        std::string answer;
        bool ok;
    };
    // Keys may be in snake case or camel case, but period names must match exactly, including
    // their case. Each change needs its exact flag, and a byte count below zero is refused instead
    // of wrapping to a huge unsigned number. Of the outer fields only the results are needed, as
    // the camel-case entry shows.
    const Case cases[] = {
        { "snake-case volume, no changes", answerWithChanges("[]"), true },
        { "camel-case keys",
          R"({"results":{"volume":{"name":"C","uuid":"u","totalBytes":1,"usedBytes":1,"freeBytes":0},"changes":[]}})",
          true },
        { "change without exact", answerWithChanges(R"([{"period":"day"}])"), false },
        { "unknown period", answerWithChanges(R"([{"period":"year","exact":true}])"), false },
        { "period in another case", answerWithChanges(R"([{"period":"Day","exact":true}])"), false },
        { "no results", R"({"status":"failed","errors":[{"code":"x","message":"y"}]})", false },
        { "not JSON", "history failed", false },
        { "negative byte count",
          R"({"results":{"volume":{"name":"C","uuid":"u","total_bytes":-1,"used_bytes":1,)"
          R"("free_bytes":0},"changes":[]}})",
          false },
    };
    for (const auto &c : cases) {
        bool decoded = true;
        try {
            const auto history = UsageHistory::fromEngineOutput(c.answer, kAt);
            // Schema 1 is that of the stored form and has nothing to do with the answer's
            // schema_version of 5; the time of writing comes from the caller.
            EXPECT_EQ(history.schema, 1);
            EXPECT_EQ(history.writtenAt, kAt);
            EXPECT_FALSE(history.points);
        } catch (const json::DecodeError &) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.ok) << c.name;
    }

    // The first change has only the two required keys, so its other members must come out empty
    // and not as 0. The second fills every key, with negative numbers to show that the change
    // fields are signed.
    const auto history = UsageHistory::fromEngineOutput(
        answerWithChanges(R"([{"period":"hour","exact":false},)"
                          R"({"period":"week","since_unix_ms":1700000000000,"exact":true,"used_bytes_then":9,)"
                          R"("change_bytes":-5000000000,"change_ratio":-0.5,)"
                          R"("categories":[{"bucket":"apps","label":"Applications","change_bytes":-7}]}])"),
        kAt);
    EXPECT_EQ(history.volume, (UsageHistory::Volume { "Computer", "u-1", 100, 60, 40 }));
    ASSERT_EQ(history.changes.size(), 2u);
    EXPECT_FALSE(history.changes[0].usedBytesThen);
    const UsageHistory::Change week { ChangePeriod::week,
                                      1'700'000'000'000,
                                      true,
                                      9,
                                      -5'000'000'000,
                                      -0.5,
                                      std::vector<UsageHistory::CategoryChange> { { "apps", "Applications", -7 } } };
    EXPECT_EQ(history.changes[1], week);
}

TEST(UsageHistory, StoredOnlyFromSuccessfulAnswers)
{
    const std::string ok = answerWithChanges("[]");
    struct Case
    {
        const char *name;
        std::string answer;
        std::optional<int> exit;
        bool storable;
    };
    // Three conditions must hold together: the status is ok, the version is 5 or absent, and the
    // exit code is 0 or absent. A served request has no exit code, which therefore must not count
    // as a failure. An empty results object passes, so the results are not decoded here.
    const Case cases[] = {
        { "ok, version 5, exit 0", ok, 0, true },
        { "ok from a served request", ok, std::nullopt, true },
        { "no version", R"({"status":"ok","results":{}})", 0, true },
        { "other version", R"({"schema_version":6,"status":"ok","results":{}})", 0, false },
        { "failed status", R"({"schema_version":5,"status":"failed","results":{}})", 0, false },
        { "partial status", R"({"status":"partial","results":{}})", std::nullopt, false },
        { "no status", R"({"results":{}})", 0, false },
        { "non-zero exit", ok, 1, false },
        { "not JSON", "oops", 0, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(UsageHistory::isStorableAnswer(c.answer, c.exit), c.storable) << c.name;
}

TEST(UsageHistory, ChangeLookupAndEncoding)
{
    UsageHistory h;
    h.writtenAt = kAt;
    // With two entries for the week the first one wins, so the lookup gives 2 and not 3.
    h.changes = { { ChangePeriod::day, std::nullopt, true, std::nullopt, 1, std::nullopt, std::nullopt },
                  { ChangePeriod::week, std::nullopt, true, std::nullopt, 2, std::nullopt, std::nullopt },
                  { ChangePeriod::week, std::nullopt, true, std::nullopt, 3, std::nullopt, std::nullopt } };
    ASSERT_TRUE(h.change(ChangePeriod::week));
    EXPECT_EQ(h.change(ChangePeriod::week)->changeBytes, 2);
    EXPECT_FALSE(h.change(ChangePeriod::month));

    // Unset members leave no key behind, not even one with null, and reading the text back still
    // gives an equal history.
    const auto text = toJson(h).dump();
    EXPECT_EQ(text.find("points"), std::string::npos);
    EXPECT_EQ(text.find("categories"), std::string::npos);
    EXPECT_EQ(text.find("usedBytesThen"), std::string::npos);
    EXPECT_EQ(json::decodeText<UsageHistory>(text), h);

    EXPECT_EQ(changeperiod::fromText("month"), ChangePeriod::month);
    EXPECT_FALSE(changeperiod::fromText("Month"));
    EXPECT_EQ(changeperiod::phrase(ChangePeriod::day), "in 24 hours");
    // This is 35 minutes in seconds, the oldest a history may be and still speak for the last
    // hour.
    EXPECT_EQ(changeperiod::tolerance(ChangePeriod::hour), 2100);
}

TEST(WidgetSummary, OptionalPartsAndRequiredKeys)
{
    // The closing brace is left off so that each case can add its own last keys.
    const std::string base = R"({"schema":1,"scannedAt":10.25,"volumeName":"V","totalBytes":3,"usedBytes":2,)"
                             R"("freeBytes":1,"categories":[{"id":"a","label":"A","bytes":2}],"safeBytes":0,)"
                             R"("safeCount":0)";
    EXPECT_THROW(json::decodeText<WidgetSummary>(base + "}"), json::DecodeError); // no hiddenBytes

    // An explicit null for the trash reads the same as a missing key.
    const auto plain = json::decodeText<WidgetSummary>(base + R"(,"hiddenBytes":0,"trash":null})");
    EXPECT_FALSE(plain.cleanCategories);
    EXPECT_FALSE(plain.trash);

    auto full = plain;
    full.cleanCategories =
        std::vector<WidgetSummary::CleanCategory> { { "caches", "Caches", 5, 4, { "a", "b", "c" }, 1 } };
    // The 125 ms are an eighth of a second, which a binary floating-point number holds exactly, so
    // a time written as fractional seconds can come back equal.
    full.trash = WidgetSummary::Trash { 7, 2, system_clock::time_point(milliseconds(1'700'000'000'125)) };
    EXPECT_EQ(json::decode<WidgetSummary>(json::Json::parse(toJson(full).dump())), full);
}
