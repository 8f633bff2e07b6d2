// The engine's answers against the example answers in tests/fixtures/engine, which the records that
// decode them are tested with: every key an answer sends is in the example with the same JSON type,
// and every key that all examples of an object carry is sent.
#include "engine/core/CommandTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvik::engine {
namespace {

namespace fs = std::filesystem;

std::string typeOf(const Json &j)
{
    if (j.is_number_float())
        return "float";
    if (j.is_number())
        return "integer";
    return j.type_name();
}

// Checks an answer value against every example value seen at the same place (all elements of example
// arrays pool together, so a key that only some elements carry is optional). A null example value
// stands for an optional key and allows any type; a key is required when every example carries it.
void checkAgainst(const std::vector<Json> &examples, const Json &answer, const std::string &where)
{
    std::vector<Json> present;
    for (const auto &e : examples) {
        if (!e.is_null())
            present.push_back(e);
    }
    if (present.empty())
        return;
    const bool typeSeen =
        std::any_of(present.begin(), present.end(), [&](const Json &e) { return typeOf(e) == typeOf(answer); });
    ASSERT_TRUE(typeSeen) << where << " is " << typeOf(answer) << ", the example has " << typeOf(present[0]);
    if (answer.is_array()) {
        std::vector<Json> elements;
        for (const auto &e : present) {
            if (e.is_array())
                elements.insert(elements.end(), e.begin(), e.end());
        }
        if (elements.empty())
            return;
        for (const auto &a : answer)
            checkAgainst(elements, a, where + "[]");
        return;
    }
    if (!answer.is_object())
        return;
    std::vector<Json> objects;
    for (const auto &e : present) {
        if (e.is_object())
            objects.push_back(e);
    }
    for (auto it = answer.begin(); it != answer.end(); ++it) {
        std::vector<Json> values;
        for (const auto &o : objects) {
            if (o.contains(it.key()))
                values.push_back(o[it.key()]);
        }
        ASSERT_FALSE(values.empty()) << where << "." << it.key() << " is not in the example";
        checkAgainst(values, it.value(), where + "." + it.key());
    }
    std::map<std::string, std::size_t> carried;
    for (const auto &o : objects) {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!it.value().is_null())
                ++carried[it.key()];
        }
    }
    for (const auto &[key, count] : carried) {
        if (count == objects.size() && key != "id") {
            EXPECT_TRUE(answer.contains(key)) << where << "." << key << " is missing";
        }
    }
}

void checkShape(const Json &example, const Json &answer, const std::string &where)
{
    checkAgainst({ example }, answer, where);
}

Json example(const char *name)
{
    std::ifstream in(test::TestPaths::fixtures() / "engine" / name);
    return Json::parse(in);
}

TEST(AnswerShapes, ScanListingBreakdownAndHistoryMatchTheExamples)
{
    test::TempDir home, data;
    fs::create_directories(home / "locked");
    fs::create_directories(home / ".cache/pip");
    std::ofstream(home / ".cache/pip/w.whl") << std::string(9000, 'x');
    std::ofstream(home / "bad\xffname.txt") << "x";
    const auto run = [&](std::vector<std::string> args, std::map<std::string, std::string> extra = {}) {
        CommandContext ctx;
        ctx.fromApp = true;
        const std::string name = args.front();
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", data.path().string() }, { "HOME", home.path().string() } };
        ctx.environment.insert(extra.begin(), extra.end());
        return finalLine(runCommand(ctx, name), name);
    };
    const std::string root = home.path().string();
    // The drive example carries hidden space, which only a drive scan has; compare a folder scan without it.
    Json scanExample = example("scan-report.json");
    scanExample["coverage_details"]["capacity"].erase("hidden_bytes");
    checkShape(scanExample, run({ "scan", "--path", root }, { { "SORVIK_TEST_UNREADABLE_NAME", "locked" } }), "scan");
    checkShape(example("listing.json"), run({ "ls", root, "--limit", "1", "--path", root }), "ls");
    checkShape(example("breakdown.json"), run({ "breakdown", "--path", root }), "breakdown");
    checkShape(example("history.json"), run({ "history", "--record" }), "history");
}

TEST(AnswerShapes, QueriesCleanupsAndTheTrashMatchTheExamples)
{
    test::TempDir home, data;
    const std::string root = home.path().string();
    const auto write = [&](const std::string &relative, std::size_t bytes) {
        fs::create_directories((home / relative).parent_path());
        std::ofstream(home / relative) << std::string(bytes, 'x');
    };
    write(".cache/pip/w.whl", 9000);
    write(".cache/thumbnails/normal/t.png", 3000);
    write(".npm/_cacache/i", 3000);
    write("Videos/a.mkv", 20000);
    write("Videos/copy.mkv", 20000);
    write("Documents/receipt.pdf", 100);
    write("bad\xffname.txt", 10);
    write(".local/share/Trash/files/old.txt", 100);
    std::ofstream(home / ".local/share/Trash/info/old.txt.trashinfo")
        << "[Trash Info]\nPath=/x/old.txt\nDeletionDate=2024-01-01T00:00:00\n";
    const auto run = [&](std::vector<std::string> args) {
        CommandContext ctx;
        ctx.fromApp = true;
        const std::string name = args.front();
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", data.path().string() },
                            { "HOME", root },
                            { "SORVIK_MOUNTINFO", "/dev/null" } };
        return finalLine(runCommand(ctx, name), name);
    };
    ASSERT_EQ(run({ "scan", "--path", root })["status"], "complete");
    checkShape(example("findings.json"), run({ "findings", "--limit", "0", "--path", root }), "findings");
    checkShape(example("large.json"),
               run({ "large", "--min-size", "0", "--not-opened", "365", "--limit", "10", "--path", root }), "large");
    checkShape(example("search.json"), run({ "search", "re", "--limit", "10", "--no-save", "--path", root }), "search");
    checkShape(example("duplicates.json"), run({ "duplicates", "--min-size", "1", "--path", root }), "duplicates");
    checkShape(example("empty-trash-list.json"), run({ "empty-trash" }), "empty-trash");

    // The three cleanup examples are answers of one record, so they are one pool of examples.
    const std::vector<Json> cleanups = { example("apply.json"), example("clean.json"), example("empty-trash.json") };
    const auto selection = home / "selection.json";
    std::ofstream(selection)
        << Json({ root + "/Videos/a.mkv", root + "/Videos/copy.mkv", root + "/bad\xEF\xBF\xBD" }).dump();
    checkAgainst(cleanups, run({ "apply", selection.string(), "--path", root }), "apply");
    checkAgainst(cleanups, run({ "clean", "--safe", "--path", root, "--", root + "/.cache/pip", root + "/Documents" }),
                 "clean");
    checkAgainst(cleanups, run({ "empty-trash", "--yes" }), "empty-trash --yes");
}

// The envelope belongs to the runner: keys of a payload (a saved report read back, say) never change
// which request a line answers or how it ended.
TEST(FinalLine, PayloadKeysNeverReplaceTheEnvelope)
{
    Answer answer = Answer::topLevel({ { "id", 999 },
                                       { "status", "ok" },
                                       { "exit_code", 0 },
                                       { "schema_version", 1 },
                                       { "command", "scan" },
                                       { "errors", Json::array() },
                                       { "warnings", Json::array() },
                                       { "scan_id", "a1" } });
    answer.status = "partial";
    answer.exitCode = 1;
    answer.warnings = { "w" };
    const Json line = finalLine(answer, "report", 1);
    EXPECT_EQ(line["id"], 1);
    EXPECT_EQ(line["status"], "partial");
    EXPECT_EQ(line["exit_code"], 1);
    EXPECT_EQ(line["schema_version"], 5);
    EXPECT_EQ(line["command"], "report");
    EXPECT_EQ(line["warnings"], Json::array({ "w" }));
    EXPECT_EQ(line["scan_id"], "a1");
    EXPECT_FALSE(finalLine(answer, "report").contains("id"));
}

} // namespace
} // namespace sorvik::engine
