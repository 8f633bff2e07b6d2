// The engine's answers against the example answers in tests/fixtures/engine, which the records that
// decode them are tested with: every key an answer sends is in the example with the same JSON type,
// and every key that all examples of an object carry is sent.
#include "engine/CommandTable.h"
#include "tests/support/TempDir.h"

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

// Merges the elements of an example array into one shape: the union of their keys, and which are in all.
void checkShape(const Json &example, const Json &answer, const std::string &where);

void checkArray(const Json &example, const Json &answer, const std::string &where)
{
    if (example.empty())
        return;
    if (!example[0].is_object()) {
        for (const auto &a : answer)
            checkShape(example[0], a, where + "[]");
        return;
    }
    Json unionShape = Json::object();
    std::map<std::string, int> seen;
    for (const auto &e : example) {
        for (auto it = e.begin(); it != e.end(); ++it) {
            unionShape[it.key()] = it.value();
            ++seen[it.key()];
        }
    }
    for (const auto &a : answer) {
        ASSERT_TRUE(a.is_object()) << where;
        for (auto it = a.begin(); it != a.end(); ++it) {
            ASSERT_TRUE(unionShape.contains(it.key())) << where << "[]." << it.key() << " is not in the example";
            checkShape(unionShape[it.key()], it.value(), where + "[]." + it.key());
        }
        for (const auto &[key, count] : seen) {
            if (count == static_cast<int>(example.size())) {
                EXPECT_TRUE(a.contains(key)) << where << "[]." << key << " is missing";
            }
        }
    }
}

void checkShape(const Json &example, const Json &answer, const std::string &where)
{
    ASSERT_EQ(typeOf(answer), typeOf(example)) << where;
    if (example.is_array()) {
        checkArray(example, answer, where);
    } else if (example.is_object()) {
        for (auto it = answer.begin(); it != answer.end(); ++it) {
            ASSERT_TRUE(example.contains(it.key())) << where << "." << it.key() << " is not in the example";
            checkShape(example[it.key()], it.value(), where + "." + it.key());
        }
        for (auto it = example.begin(); it != example.end(); ++it) {
            if (it.key() != "id") {
                EXPECT_TRUE(answer.contains(it.key())) << where << "." << it.key() << " is missing";
            }
        }
    }
}

Json example(const char *name)
{
    std::ifstream in(fs::path(SORVIK_FIXTURES_DIR) / "engine" / name);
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
        const std::string name = args.front();
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = {{"SORVIK_DATA_DIR", data.path().string()}, {"HOME", home.path().string()}};
        ctx.environment.insert(extra.begin(), extra.end());
        return finalLine(runCommand(ctx, name), name);
    };
    const std::string root = home.path().string();
    // The drive example carries hidden space, which only a drive scan has; compare a folder scan without it.
    Json scanExample = example("scan-report.json");
    scanExample["coverage_details"]["capacity"].erase("hidden_bytes");
    checkShape(scanExample, run({"scan", "--path", root}, {{"SORVIK_TEST_UNREADABLE_NAME", "locked"}}), "scan");
    checkShape(example("listing.json"), run({"ls", root, "--limit", "1", "--path", root}), "ls");
    checkShape(example("breakdown.json"), run({"breakdown", "--path", root}), "breakdown");
    checkShape(example("history.json"), run({"history", "--record"}), "history");
}

} // namespace
} // namespace sorvik::engine
