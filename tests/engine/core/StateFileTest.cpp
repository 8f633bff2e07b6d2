#include "engine/core/StateFile.h"
#include "engine/core/CommandTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

StateFile listOfStrings(const fs::path &file)
{
    return StateFile(file, "The list", StateFile::json([](const Json &j) {
                         return j.is_array() &&
                             std::all_of(j.begin(), j.end(), [](const Json &e) { return e.is_string(); });
                     }));
}

// What may stand where a state file should be: none of it is taken for contents, each is set aside as
// <name>.damaged, and the copy saved before it is used with a warning.
TEST(StateFile, ADamagedFileIsSetAsideAndThePreviousGoodCopyUsed)
{
    const struct
    {
        const char *what;
        std::function<void(const fs::path &)> damage;
    } cases[] = {
        { "text that is not JSON",
          [](const fs::path &f) {
              std::ofstream(f) << "[\"a\", ";
          } },
        { "a value of the wrong type",
          [](const fs::path &f) {
              std::ofstream(f) << R"(["a", 3])";
          } },
        { "deep nesting",
          [](const fs::path &f) {
              std::ofstream(f) << std::string(100000, '[') << std::string(100000, ']');
          } },
        { "invalid UTF-8",
          [](const fs::path &f) {
              std::ofstream(f) << "[\"a\xff\"]";
          } },
        { "a link to /dev/zero",
          [](const fs::path &f) {
              fs::create_symlink("/dev/zero", f);
          } },
        { "a pipe",
          [](const fs::path &f) {
              ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
          } },
        { "a file larger than the cap",
          [](const fs::path &f) {
              std::ofstream(f) << "[\"" << std::string(70u << 20, 'x') << "\"]";
          } },
    };
    for (const auto &c : cases) {
        test::TempDir dir;
        const fs::path file = dir / "list.json";
        const StateFile state = listOfStrings(file);
        ASSERT_TRUE(state.write(Json::array({ "first" })));
        ASSERT_TRUE(state.write(Json::array({ "second" })));
        fs::remove(file);
        c.damage(file);

        const StateFile::Contents contents = state.read();
        EXPECT_EQ(contents.state, StateFile::State::Recovered) << c.what;
        EXPECT_EQ(contents.value, Json::array({ "first" })) << c.what;
        EXPECT_NE(contents.warning.find("list.json.damaged"), std::string::npos) << c.what;
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir / "list.json.damaged"))) << c.what;
        // Put back in place: the next read is an ordinary one.
        EXPECT_EQ(state.read().state, StateFile::State::Good) << c.what;
    }
}

// A write keeps the file it replaces as the copy to fall back on only when that file was good; a list
// checked element by element (never held whole) tells them apart exactly as the whole value's check.
TEST(StateFile, AWriteKeepsOnlyAGoodFileAsThePreviousCopy)
{
    const auto isString = [](const Json &e) {
        return e.is_string();
    };
    const std::pair<const char *, std::string> damages[] = {
        { "good", R"(["second"])" },
        { "cut", R"(["a", )" },
        { "an element of the wrong type", R"(["a", 3])" },
        { "an object", R"({"a": "b"})" },
        { "deep nesting", std::string(100000, '[') + std::string(100000, ']') },
        { "invalid UTF-8", "[\"a\xff\"]" },
    };
    for (const bool byElement : { false, true }) {
        for (const auto &[what, text] : damages) {
            test::TempDir dir;
            const fs::path file = dir / "list.json";
            const StateFile state(file, "The list",
                                  byElement ? StateFile::jsonList(isString) : StateFile::json([&](const Json &j) {
                                      return j.is_array() && std::all_of(j.begin(), j.end(), isString);
                                  }));
            ASSERT_TRUE(state.write(Json::array({ "first" })));
            ASSERT_TRUE(state.write(Json::array({ "second" })));
            std::ofstream(file) << text;
            ASSERT_TRUE(state.write(JsonWriter::Part([](JsonWriter &w) { w.value(Json::array({ "third" })); })));
            const std::string kept = what == std::string("good") ? R"(["second"])" : R"(["first"])";
            EXPECT_EQ(test::readFile(dir / "list.json.previous"), kept) << what << (byElement ? " (by element)" : "");
        }
    }
}

// With no good copy left the contents are lost, which is not the same as never written: the caller
// keeps its protection closed until a new value is written.
TEST(StateFile, WithoutAGoodCopyTheContentsAreLostUntilWrittenAgain)
{
    test::TempDir dir;
    const fs::path file = dir / "list.json";
    const StateFile state = listOfStrings(file);
    EXPECT_EQ(state.read().state, StateFile::State::Missing);
    ASSERT_TRUE(state.write(Json::array({ "only" })));
    std::ofstream(file) << "{broken";
    for (int i = 0; i < 2; ++i) {
        const StateFile::Contents contents = state.read();
        EXPECT_EQ(contents.state, StateFile::State::Lost);
        EXPECT_FALSE(contents.warning.empty());
    }
    ASSERT_TRUE(state.update([](const StateFile::Contents &c) -> std::optional<Json> {
        EXPECT_EQ(c.state, StateFile::State::Lost);
        return Json::array({ "new" });
    }));
    EXPECT_EQ(state.read().value, Json::array({ "new" }));
    struct stat st
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Read-modify-write runs under the file's lock: changes made at once all land.
TEST(StateFile, ChangesMadeAtOnceAllLand)
{
    test::TempDir dir;
    const StateFile state = listOfStrings(dir / "list.json");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                EXPECT_TRUE(state.update([&](const StateFile::Contents &c) -> std::optional<Json> {
                    Json list = c.usable() ? c.value : Json::array();
                    list.push_back(std::to_string(t) + "-" + std::to_string(i));
                    return list;
                }));
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(state.read().value.size(), 80u);
}

class StateCommands : public ::testing::Test
{
protected:
    Json run(std::vector<std::string> args)
    {
        CommandContext ctx;
        ctx.fromApp = true;
        ctx.args.assign(args.begin() + 1, args.end());
        ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", home.string() } };
        return finalLine(runCommand(ctx, args.front()), args.front());
    }

    test::TempDir dir;
    fs::path home = fs::canonical(dir.mkdir("home"));
    fs::path data = dir / "sorvik";
};

// Requests over serve run on several workers: two exclusions or searches at once both land, and the
// recent searches file is private like the other state files.
TEST_F(StateCommands, ExclusionsAndSearchesMadeAtOnceAllLand)
{
    dir.write("home/a.txt", "a");
    ASSERT_EQ(run({ "scan", "--path", home.string() })["status"], "complete");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                const std::string n = std::to_string(t * 4 + i);
                EXPECT_EQ(run({ "exclude", "--", "/x/" + n })["status"], "ok");
                EXPECT_EQ(run({ "search", "word" + n, "--path", home.string() })["status"], "ok");
            }
        });
    }
    for (auto &t : threads)
        t.join();
    const Json excluded = run({ "exclude", "--", "/x/last" })["results"]["excluded"];
    EXPECT_EQ(excluded.size(), 33u);
    const Json searches = Json::parse(test::readFile(data / "searches.json"));
    EXPECT_EQ(searches.size(), 20u);
    struct stat st
    {
    };
    ASSERT_EQ(::stat((data / "searches.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A damaged recent-searches or history file is set aside and the command answers, with a warning.
TEST_F(StateCommands, DamagedSearchAndHistoryFilesNeverStopTheirCommands)
{
    dir.write("home/a.txt", "a");
    ASSERT_EQ(run({ "scan", "--path", home.string() })["status"], "complete");
    fs::create_directories(data / "history");
    const struct
    {
        fs::path file;
        std::string contents;
        std::vector<std::string> command;
    } cases[] = {
        { data / "searches.json",
          std::string(200000, '[') + std::string(200000, ']'),
          { "search", "a", "--path", home.string() } },
        { data / "searches.json", R"([["a"],{"b":1}])", { "search", "a", "--path", home.string() } },
        { data / "history/breakdowns.json", R"([{"at_unix_ms":1,"scan_id":7,"buckets":[]}])", { "history" } },
        { data / "history/breakdowns.json",
          R"([{"at_unix_ms":1,"scan_id":"s","buckets":[{"bucket":"x","label":{},"allocated_bytes":1}]}])",
          { "history" } },
    };
    for (const auto &c : cases) {
        fs::remove(c.file);
        std::ofstream(c.file) << c.contents;
        const Json line = run(c.command);
        EXPECT_EQ(line["status"], "ok") << c.file << ": " << line.dump().substr(0, 300);
        EXPECT_NE(line["warnings"].dump().find("damaged"), std::string::npos) << c.file;
        EXPECT_TRUE(fs::exists(c.file.string() + ".damaged")) << c.file;
    }
}

} // namespace
} // namespace sorvik::engine
