/*
 * Feeds raw engine output lines to EngineLine::classify and checks the kind, the id and the
 * decoded payload that come back, then checks the opposite direction, the request and cancel
 * lines, byte for byte. The big table settles which kind wins when a line has several faults. The
 * tests after it open the envelope of a Final line or the progress event of a Progress line, so
 * they depend on that kind being right first. The last tests cover the accepted schema version and
 * the decoding of path records, alone and inside an answer's results.
 */
#include "SorvikKit/channel/WireLines.h"
#include "SorvikKit/channel/Answer.h"
#include "SorvikKit/channel/EngineLine.h"
#include "SorvikKit/records/PathValue.h"

#include <gtest/gtest.h>

using namespace sorvik;
using Kind = EngineLine::Kind;

namespace {

// One row of the classification table. The id defaults to nullopt, so a row that leaves it out
// still asserts something: that no id was reported.
struct LineCase
{
    const char *name;
    std::string line;
    Kind kind;
    std::optional<std::uint64_t> id = std::nullopt;
};

} // namespace

TEST(EngineLine, ClassifiesRawLines)
{
    // The rows fix the precedence between faults. An id that can be read survives a bad body, so a
    // numeric status gives Unreadable with id 10, but an id of the wrong type or below zero makes
    // the whole line NotJson. A progress line with a text exit_code is NotJson too, not
    // BadProgress, although its id is a good 13. The event name is matched exactly: "Progress" and
    // "done" both fall through to Final.
    const std::vector<LineCase> cases = {
        { "final with results", R"({"id":3,"schema_version":5,"status":"ok","results":{"a":1}})", Kind::Final, 3 },
        { "final without schema version", R"({"id":4,"status":"ok"})", Kind::Final, 4 },
        { "final with schema 6", R"({"id":5,"schema_version":6,"status":"ok"})", Kind::UnsupportedSchema, 5 },
        { "final with schema 4", R"({"id":5,"schema_version":4})", Kind::UnsupportedSchema, 5 },
        { "final with schema 0", R"({"id":5,"schema_version":0})", Kind::UnsupportedSchema, 5 },
        { "progress", R"({"id":7,"event":"progress","phase":"walking","elapsed_ms":12})", Kind::Progress, 7 },
        { "progress of unknown phase", R"({"id":7,"event":"progress","phase":"juggling","elapsed_ms":1})",
          Kind::Progress, 7 },
        { "progress without elapsed_ms", R"({"id":7,"event":"progress","phase":"walking"})", Kind::BadProgress, 7 },
        { "progress with a counter as text",
          R"({"id":7,"event":"progress","phase":"hashing","elapsed_ms":1,"files_done":"3"})", Kind::BadProgress, 7 },
        { "other event is final", R"({"id":8,"event":"done","status":"ok"})", Kind::Final, 8 },
        { "event Progress is not progress", R"({"id":8,"event":"Progress","phase":"walking","elapsed_ms":1})",
          Kind::Final, 8 },
        { "no id", R"({"status":"ok","schema_version":5})", Kind::NoId },
        { "progress without id", R"({"event":"progress","phase":"walking","elapsed_ms":1})", Kind::NoId },
        { "empty line", "", Kind::NotJson },
        { "not JSON", "scan finished", Kind::NotJson },
        { "array", "[1,2]", Kind::NotJson },
        { "id as text", R"({"id":"9","status":"ok"})", Kind::NotJson },
        { "negative id", R"({"id":-1,"status":"ok"})", Kind::NotJson },
        { "status as number, id readable", R"({"id":10,"status":1})", Kind::Unreadable, 10 },
        { "error entry without message", R"({"id":11,"status":"failed","errors":[{"code":"x"}]})", Kind::Unreadable,
          11 },
        { "warnings not strings", R"({"id":12,"warnings":[1]})", Kind::Unreadable, 12 },
        { "bad head on a progress line", R"({"id":13,"event":"progress","exit_code":"x"})", Kind::NotJson },
        { "carriage return kept, still JSON", "{\"id\":14,\"status\":\"ok\"}\r", Kind::Final, 14 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EngineLine parsed = EngineLine::classify(c.line);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(parsed.id, c.id);
    }
}

TEST(EngineLine, FinalLineFillsEnvelopeDefaults)
{
    // Just id, schema_version, status and results are given, so the checks on the other fields see
    // defaults. A left-out exit_code reads as 2, not 0, even beside the status ok.
    const std::string line = R"({"id":3,"schema_version":5,"status":"ok","results":{"n":1}})";
    const EngineLine parsed = EngineLine::classify(line);
    // This has to stop the test on a mismatch, because the next line dereferences the envelope.
    ASSERT_EQ(parsed.kind, Kind::Final);
    const Envelope &e = *parsed.envelope;
    EXPECT_EQ(e.id, 3u);
    EXPECT_EQ(e.status, EnvelopeStatus::Ok);
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_TRUE(e.errors.empty());
    EXPECT_TRUE(e.warnings.empty());
    EXPECT_FALSE(e.command);
    EXPECT_EQ(e.raw, line);

    // Sets the fields the first line left out, so each default is seen to give way to the sent
    // value.
    const auto full = EngineLine::classify(
        R"({"id":4,"command":"ls","status":"not_found","exit_code":1,"errors":[{"code":"c","message":"m"}],"warnings":["w"]})");
    EXPECT_EQ(full.envelope->status, EnvelopeStatus::NotFound);
    EXPECT_EQ(full.envelope->exitCode, 1);
    EXPECT_EQ(full.envelope->command, "ls");
    EXPECT_EQ(full.envelope->errors, (std::vector<EngineErrorEntry> { { "c", "m" } }));
    EXPECT_EQ(full.envelope->warnings, std::vector<std::string> { "w" });
}

TEST(EngineLine, StatusIsLenientAndCaseSensitive)
{
    // The strings carry their own JSON quotes because they are pasted into the line as they stand.
    // An unknown spelling becomes Failed and the line stays Final, whereas a status that is not
    // text at all makes the line Unreadable.
    const std::vector<std::pair<std::string, EnvelopeStatus>> cases = {
        { R"("ok")", EnvelopeStatus::Ok },
        { R"("complete")", EnvelopeStatus::Complete },
        { R"("partial")", EnvelopeStatus::Partial },
        { R"("cancelled")", EnvelopeStatus::Cancelled },
        { R"("not_found")", EnvelopeStatus::NotFound },
        { R"("OK")", EnvelopeStatus::Failed },
        { R"("notFound")", EnvelopeStatus::Failed },
        { R"("")", EnvelopeStatus::Failed },
    };
    for (const auto &[raw, expected] : cases) {
        SCOPED_TRACE(raw);
        const auto parsed = EngineLine::classify(R"({"id":1,"status":)" + raw + "}");
        ASSERT_EQ(parsed.kind, Kind::Final);
        EXPECT_EQ(parsed.envelope->status, expected);
    }
    // A left-out status also counts as Failed, so an answer has to state its success.
    EXPECT_EQ(EngineLine::classify(R"({"id":1})").envelope->status, EnvelopeStatus::Failed);
}

TEST(EngineLine, ProgressEventKeepsAbsentCountersApartFromZero)
{
    // files_done is sent as 0 and files_total is left out, which must stay two different things.
    // bytes_total is 2^64 - 1, a value that a signed integer or a double cannot hold exactly.
    const auto parsed = EngineLine::classify(
        R"({"id":1,"event":"progress","phase":"hashing","elapsed_ms":5,"files_done":0,"bytes_total":18446744073709551615,"task":"dns"})");
    ASSERT_EQ(parsed.kind, Kind::Progress);
    const ProgressEvent &p = *parsed.progress;
    EXPECT_EQ(p.phase, ProgressEvent::Phase::Hashing);
    EXPECT_EQ(p.elapsedMs, 5u);
    EXPECT_EQ(p.filesDone, 0u);
    EXPECT_FALSE(p.filesTotal);
    EXPECT_EQ(p.bytesTotal, 18446744073709551615ull);
    EXPECT_EQ(p.task, "dns");

    // The copy differs from the original in one point, a total of 0 instead of no total. If
    // equality ignored that, a change from unknown to a known zero would go unnoticed.
    ProgressEvent withZero = p;
    withZero.filesTotal = 0;
    EXPECT_NE(withZero, p);
    EXPECT_EQ(EngineLine::classify(R"({"id":1,"event":"progress","phase":"juggling","elapsed_ms":1})").progress->phase,
              ProgressEvent::Phase::Other);
}

TEST(WireLines, RequestAndCancelLinesAreByteExact)
{
    // The comparison is on text, so key order, the lack of spaces and the escaping all count. The
    // result is an optional, hence the dereference.
    EXPECT_EQ(*requestLine(1, { "scan", "--progress", "--scope", "drive" }),
              R"({"id":1,"args":["scan","--progress","--scope","drive"]})");
    EXPECT_EQ(*requestLine(42, {}), R"({"id":42,"args":[]})");
    // Quotes and backslashes are escaped once, and slashes are written as \/ as well.
    EXPECT_EQ(*requestLine(3, { "ls", "/home/ann/a \"b\"\\c", "--limit", "200" }),
              R"({"id":3,"args":["ls","\/home\/ann\/a \"b\"\\c","--limit","200"]})");
    // The largest 64-bit id is written out in full. The accented letter stays as its two UTF-8
    // bytes, while the newline becomes \n, which keeps the request on one line.
    EXPECT_EQ(*requestLine(18446744073709551615ull, { "caf\xC3\xA9\n" }),
              "{\"id\":18446744073709551615,\"args\":[\"caf\xC3\xA9\\n\"]}");
    // A cancel line has an id of its own, here 2, and names the request to stop, here 1.
    EXPECT_EQ(cancelLine(2, 1), R"({"id":2,"cancel":1})");
    // Arguments are text; bytes that are not UTF-8 cannot be sent.
    EXPECT_FALSE(requestLine(4, { "bad\xFF" }));
}

TEST(WireLines, SchemaRuleIsEquality)
{
    EXPECT_TRUE(acceptsSchema(std::nullopt));
    EXPECT_TRUE(acceptsSchema(5));
    // 4 and 6 lie on either side of the accepted 5: neither an older nor a newer version passes.
    for (int v : { 4, 6, 0, -5 })
        EXPECT_FALSE(acceptsSchema(v)) << v;
}

TEST(WireRecords, PathValueAndResultsDecode)
{
    EXPECT_EQ(json::decodeText<PathValue>(R"({"display":"/a"})"), (PathValue { "/a", false }));
    // The raw literal holds the six characters of a JSON escape, which decode to the three bytes
    // EF BF BD.
    EXPECT_EQ(json::decodeText<PathValue>(R"({"display":"/a\uFFFD","lossy":true})"),
              (PathValue { "/a\xEF\xBF\xBD", true }));
    EXPECT_NE((PathValue { "/a", true }), (PathValue { "/a", false }));
    // A bare string is not taken as a short form of the record, and a flag of the wrong type
    // throws instead of falling back to false.
    EXPECT_THROW(json::decodeText<PathValue>(R"("/a")"), json::DecodeError);
    EXPECT_THROW(json::decodeText<PathValue>(R"({"display":"/a","lossy":"yes"})"), json::DecodeError);

    const auto listed = decodePayload<std::vector<PathValue>>(
        json::parse(R"({"id":1,"status":"ok","results":[{"display":"/x"},{"display":"/y","lossy":true}]})"));
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value(), (std::vector<PathValue> { { "/x", false }, { "/y", true } }));
    // An answer without results is an error and not an empty list, so lost data cannot pass for
    // "nothing found".
    const auto missing = decodePayload<std::vector<PathValue>>(json::parse(R"({"id":1,"status":"ok"})"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind(), EngineError::Kind::DecodeFailed);
}
