/*
 * Checks the JSON lines that the engine and the approval window exchange before a clean: the
 * engine sends an ask, gets an answer back and reports with done. Both directions are covered,
 * mostly by writing a line with one side's function and reading it with the other's. The tests
 * also fix which faults reject a whole line and which fall back to a default, and how the outcome
 * is worded.
 */
#include "shared/approvals/ApprovalMessage.h"
#include "shared/approvals/ApprovalAnswer.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

const char *const kRow =
    R"({"path":"/home/u/.cache/x","tier":"safe","title":"X cache","allocated_bytes":10,"ticked":true,"fixed":false})";

// Rows are pasted in as raw JSON, so a case can hold wrong types or leave out fields that a typed
// builder would not allow.
std::string ask(const std::string &rows)
{
    return R"({"v":1,"type":"ask","command":"clean","rows":[)" + rows + "]}";
}

// The two functions mark their output differently, so a swap shows up in the text. Summary expects
// plain counts without "#", so a count sent through the first function would fail there.
NumberTexts fakeTexts()
{
    return { [](std::uint64_t n) { return "#" + std::to_string(n); },
             [](std::uint64_t n) {
                 return std::to_string(n) + " B";
             } };
}

} // namespace

TEST(ApprovalMessage, ReadsOnlyAskAndDoneOfVersionOne)
{
    enum Kind { none, isAsk, isDone };
    // Each rejected line differs from a valid one in little more than a single point. The version
    // must be the number 1, not the text "1", and the type must match in case. One bad row rejects
    // the whole message instead of being dropped, so the user is never asked about part of a list.
    // A trailing "\r" is harmless, being JSON whitespace.
    const struct
    {
        std::string line;
        Kind kind;
    } cases[] = {
        { ask(kRow), isAsk },
        { R"({"v":1,"type":"ask","command":"clean"})", isAsk },
        { R"({"v":1,"type":"done"})", isDone },
        { R"({"v":2,"type":"ask","command":"clean"})", none },
        { R"({"v":"1","type":"ask","command":"clean"})", none },
        { R"({"type":"ask","command":"clean"})", none },
        { R"({"v":1,"command":"clean"})", none },
        { R"({"v":1,"type":"Ask","command":"clean"})", none },
        { R"({"v":1,"type":"answer","delete":false})", none },
        { R"({"v":1,"type":"ask"})", none },
        { R"({"v":1,"type":"ask","command":"clean","rows":{}})", none },
        { ask(R"({"path":"/a","tier":3,"title":"A","allocated_bytes":1,"ticked":true,"fixed":false})"), none },
        { ask(R"({"path":"/a","tier":null,"title":"A","allocated_bytes":1,"ticked":true,"fixed":false})"), none },
        { ask(R"({"path":"/a","tier":"safe","title":"A","allocated_bytes":1,"fixed":false})"), none },
        { ask(R"({"path":"/a","tier":"safe","title":"A","allocated_bytes":1,"ticked":true})"), none },
        { ask(R"({"path":"/a","tier":"safe","title":"A","allocated_bytes":-1,"ticked":true,"fixed":false})"), none },
        { R"({"v":1,"type":"done","freed_bytes":"12"})", none },
        { "[1,2]", none },
        { "not json", none },
        { "", none },
        { ask(kRow) + "\r", isAsk },
    };
    for (const auto &c : cases) {
        const auto message = ApprovalMessage::fromLine(c.line);
        // A message that isn't an ask is taken to be a done.
        const Kind kind = !message ? none : message->ask() ? isAsk : isDone;
        EXPECT_EQ(kind, c.kind) << c.line;
    }
}

TEST(ApprovalMessage, DecodesAskFields)
{
    // Row A fills every field and uses the largest 64-bit size, which a reader going through
    // double or a signed integer would not keep. Row B has an unknown tier, which becomes review,
    // and a null tool, which counts as absent. The unknown "extra" key is ignored.
    const auto message = ApprovalMessage::fromLine(
        R"({"v":1,"type":"ask","command":"clean","extra":{"x":1},"rows":[)"
        R"({"path":"/p/a","tier":"own_file","title":"A","tool":"npm","explanation":"E","regenerates":"R","note":"N","allocated_bytes":18446744073709551615,"ticked":false,"fixed":true},)"
        R"({"path":"/p/b","tier":"something_new","title":"B","tool":null,"allocated_bytes":0,"ticked":true,"fixed":false}],)"
        R"("tasks":[{"id":"t1","title":"T","fixes":"F","interrupts":["Files"],"restart":true}],)"
        R"("stays":[{"path":"/p/c","title":"C","note":"in use","allocated_bytes":7}]})");
    ASSERT_TRUE(message && message->ask());
    const ApprovalRequest &request = *message->ask();
    EXPECT_EQ(request.command, "clean");
    ASSERT_EQ(request.rows.size(), 2u);
    const ApprovalRequest::Row expectedA { "/p/a", ApprovalRequest::Tier::ownFile, "A",   "npm", "E", "R",
                                           "N",    18446744073709551615ull,        false, true };
    EXPECT_EQ(request.rows[0], expectedA);
    const ApprovalRequest::Row expectedB { "/p/b", ApprovalRequest::Tier::review, "B", {}, {}, {}, {}, 0, true, false };
    EXPECT_EQ(request.rows[1], expectedB);
    EXPECT_EQ(request.tasks, (std::vector<ApprovalRequest::Task> { { "t1", "T", "F", { "Files" }, true } }));
    EXPECT_EQ(request.stays, (std::vector<ApprovalRequest::Stays> { { "/p/c", "C", "in use", 7 } }));

    // Null rows count as none, whereas an object in their place rejects the line.
    const auto minimal = ApprovalMessage::fromLine(R"({"v":1,"type":"ask","command":"clean","rows":null})");
    ASSERT_TRUE(minimal && minimal->ask());
    EXPECT_TRUE(minimal->ask()->rows.empty() && minimal->ask()->tasks.empty() && minimal->ask()->stays.empty());
}

TEST(ApprovalMessage, DecodesDoneWithDefaults)
{
    const auto bare = ApprovalMessage::fromLine(R"({"v":1,"type":"done"})");
    ASSERT_TRUE(bare && bare->done());
    EXPECT_EQ(*bare->done(), ApprovalOutcome {});

    // The negative count is kept as sent; it is the summary that leaves it out.
    const auto full = ApprovalMessage::fromLine(
        R"({"v":1,"type":"done","freed_bytes":5000,"not_deleted":-2,"failed_tasks":3,"declined":true})");
    ASSERT_TRUE(full && full->done());
    EXPECT_EQ(*full->done(), (ApprovalOutcome { 5000, -2, 3, true }));
}

TEST(ApprovalMessage, AnswerLinesAreByteExact)
{
    using Rows = std::optional<std::vector<std::int64_t>>;
    // No rows at all means declined, while an empty list means approved with nothing ticked. A
    // declined answer leaves out both lists, even when tasks were passed in. Keys come in
    // alphabetical order, "/" is written as "\/", control characters are escaped, and UTF-8 text
    // stays as it is.
    const struct
    {
        Rows rows;
        std::vector<std::string> tasks;
        std::string line;
    } cases[] = {
        { Rows(std::vector<std::int64_t> { 0, 2 }),
          { "flush-dns" },
          "{\"delete\":true,\"rows\":[0,2],\"tasks\":[\"flush-dns\"],\"type\":\"answer\",\"v\":1}\n" },
        { Rows(std::vector<std::int64_t> {}),
          {},
          "{\"delete\":true,\"rows\":[],\"tasks\":[],\"type\":\"answer\",\"v\":1}\n" },
        { std::nullopt, { "flush-dns" }, "{\"delete\":false,\"type\":\"answer\",\"v\":1}\n" },
        { Rows(std::vector<std::int64_t> { 7 }),
          { "a/b", "q\"\\", "tab\there", "\x01", "caf\xc3\xa9" },
          "{\"delete\":true,\"rows\":[7],\"tasks\":[\"a\\/"
          "b\",\"q\\\"\\\\\",\"tab\\there\",\"\\u0001\",\"caf\xc3\xa9\"],"
          "\"type\":\"answer\",\"v\":1}\n" },
    };
    for (const auto &c : cases) {
        const std::string line = ApprovalMessage::answer(c.rows, c.tasks);
        // Every line ends in a newline, which is cut off before reading it back.
        EXPECT_EQ(line, c.line);
        // The engine reads back what was meant, escapes and all.
        const auto answer = ApprovalAnswer::fromLine(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(answer) << line;
        EXPECT_EQ(answer->approved, c.rows.has_value());
        EXPECT_EQ(answer->rows, c.rows.value_or(std::vector<std::int64_t> {}));
        EXPECT_EQ(answer->tasks, c.rows ? c.tasks : std::vector<std::string> {});
    }
}

TEST(ApprovalMessage, EngineLinesReadBackUnchanged)
{
    const auto original = ApprovalMessage::fromLine(ask(kRow));
    ASSERT_TRUE(original && original->ask());
    const std::string line = ApprovalMessage::askLine(*original->ask());
    ASSERT_EQ(line.back(), '\n');
    // The first newline must also be the last character, because one inside the JSON would split
    // the message in two for a reader that goes line by line.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(ApprovalMessage::fromLine(std::string_view(line).substr(0, line.size() - 1)), original);

    const ApprovalOutcome outcome { 123, 1, 0, false };
    const std::string done = ApprovalMessage::doneLine(outcome);
    EXPECT_EQ(ApprovalMessage::fromLine(std::string_view(done).substr(0, done.size() - 1)),
              ApprovalMessage { outcome });

    // An answer without "delete" is refused outright, not read as a no.
    EXPECT_FALSE(ApprovalAnswer::fromLine(R"({"v":2,"type":"answer","delete":true})"));
    EXPECT_FALSE(ApprovalAnswer::fromLine(R"({"v":1,"type":"done"})"));
    EXPECT_FALSE(ApprovalAnswer::fromLine(R"({"v":1,"type":"answer"})"));
}

TEST(ApprovalMessage, TierRawValuesAreStrict)
{
    EXPECT_EQ(ApprovalRequest::tierFromRaw("own_file"), ApprovalRequest::Tier::ownFile);
    EXPECT_EQ(ApprovalRequest::rawValue(ApprovalRequest::Tier::ownFile), "own_file");
    // Unknown names give nothing here, so the fallback to review belongs to reading a message, not
    // to this lookup.
    EXPECT_EQ(ApprovalRequest::tierFromRaw("ownFile"), std::nullopt);
    EXPECT_EQ(ApprovalRequest::tierFromRaw("unknown"), std::nullopt);
}

TEST(ApprovalOutcome, Summary)
{
    // A count of zero or less drops its sentence, and a count of one takes the singular: 1 and 2
    // give "1 item stayed" and "2 tasks failed".
    const struct
    {
        ApprovalOutcome outcome;
        std::string text;
    } cases[] = {
        { { 0, 0, 0, false }, "Freed 0 B." },
        { { 1500, 1, 2, false }, "Freed 1500 B. 1 item stayed; the result says why. 2 tasks failed." },
        { { 9, 12, 1, true }, "Freed 9 B. 12 items stayed; the result says why. 1 task failed." },
        { { 9, -3, -1, false }, "Freed 9 B." },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.outcome.summary(fakeTexts()), c.text);
}
