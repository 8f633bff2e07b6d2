#include "engine/core/CommandTable.h"
#include "engine/upkeep/MaintenanceTasks.h"
#include "engine/upkeep/SystemCheckup.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvik;
using namespace sorvik::engine;
namespace fs = std::filesystem;

TEST(MaintenanceTasks, OutcomeFollowsWhatTheToolsDid)
{
    struct Case
    {
        const char *name;
        std::vector<ToolResult> results; // one per command of the icon-cache task (two commands)
        const char *result;
        const char *detailStart;
    };
    ToolResult missing;
    ToolResult ok {
        true,
        false,
        0,
        "",
    };
    ToolResult bad { true, false, 1, "warning\nerror: permission denied\n" };
    ToolResult slow { true, true, -1, "" };
    const Case cases[] = {
        { "all ran", { ok, ok }, "done", nullptr },
        { "none installed",
          { missing, missing },
          "unchanged",
          "gtk-update-icon-cache, update-desktop-database are not" },
        { "one installed", { missing, ok }, "done", "gtk-update-icon-cache is not installed." },
        { "first failed", { bad, ok }, "failed", "gtk-update-icon-cache failed: error: permission denied" },
        { "timed out", { ok, slow }, "failed", "update-desktop-database took too long" },
    };
    const auto *task = MaintenanceTasks::find("icon-cache");
    ASSERT_NE(task, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::size_t call = 0;
        MaintenanceTasks tasks({ dir / "runs.json" },
                               [&](const std::vector<std::string> &) { return c.results.at(call++); });
        const engine::TaskOutcome outcome = tasks.run(*task, 1'700'000'000'000);
        EXPECT_EQ(outcome.result, c.result);
        if (c.detailStart)
            EXPECT_EQ(outcome.detail.value_or("").rfind(c.detailStart, 0), 0u) << outcome.detail.value_or("");
        else
            EXPECT_FALSE(outcome.detail);
        // Every run is recorded and shows up in the list.
        for (const auto &t : tasks.list()) {
            if (t["id"] == "icon-cache") {
                EXPECT_EQ(t["last_run"]["result"], c.result);
                EXPECT_EQ(t["last_run"]["time_ms"], 1'700'000'000'000u);
            }
        }
    }
}

TEST(MaintenanceTasks, ListMergesUserAndSystemRunsNewestFirst)
{
    test::TempDir dir;
    dir.write("user.json", R"({"fonts":{"time_ms":5,"result":"done"},"dns":{"time_ms":1,"result":"failed"}})");
    dir.write("system.json",
              R"({"dns":{"time_ms":9,"result":"done"},"fonts":{"time_ms":2,"result":"failed"},"bad":7})");
    MaintenanceTasks tasks({ dir / "user.json", dir / "system.json" }, [](const auto &) { return ToolResult {}; });
    std::map<std::string, Json> byId;
    for (const auto &t : tasks.list())
        byId[t["id"]] = t;
    EXPECT_EQ(byId["dns"]["last_run"]["time_ms"], 9u);
    EXPECT_EQ(byId["fonts"]["last_run"]["result"], "done");
    EXPECT_FALSE(byId["icon-cache"].contains("last_run"));
    EXPECT_EQ(byId["dns"]["admin"], true);
    EXPECT_EQ(byId["fonts"]["admin"], false);
}

// The list names the tools of a task that would change nothing because none of them is installed where
// the task runs (as root for an administrator task); a task with one of its tools is listed as it is.
TEST(MaintenanceTasks, ListNamesTheMissingToolsOfATaskThatCannotRun)
{
    test::TempDir dir;
    MaintenanceTasks tasks(
        { dir / "runs.json" }, [](const auto &) { return ToolResult {}; },
        [](const std::string &program, bool admin) {
            return !(program == "resolvectl" && admin) && program != "gtk-update-icon-cache";
        });
    std::map<std::string, Json> byId;
    for (const auto &t : tasks.list())
        byId[t["id"]] = t;
    EXPECT_EQ(byId["dns"]["missing_tools"], Json::array({ "resolvectl" }));
    EXPECT_FALSE(byId["icon-cache"].contains("missing_tools"));
    EXPECT_FALSE(byId["fonts"].contains("missing_tools"));
}

TEST(MaintainCommand, RefusesWithoutYesAndUnknownTasks)
{
    CommandContext ctx;
    ctx.args = { "dns" };
    Answer a = runCommand(ctx, "maintain");
    EXPECT_EQ(a.status, "failed");
    EXPECT_EQ(a.errors.at(0).code, "confirmation_required");

    test::TempDir dir;
    ctx.environment["SORVIK_DATA_DIR"] = dir.path().string();
    ctx.args = { "no-such-task", "--yes" };
    a = runCommand(ctx, "maintain");
    EXPECT_EQ(a.status, "failed");
    EXPECT_EQ(a.payload["results"]["tasks"][0]["reason"], "unknown_task");
}

// Run by hand, maintain says on the terminal what each task did, and why when it did nothing: a task
// for the administrator run by a user, a task whose tool is not installed.
TEST(MaintainCommand, TheTerminalSaysWhyATaskDidNothing)
{
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    dir.mkdir("no-tools");
    // As a user: when the tests run as root, the engine runs as nobody, and touches nothing of the system.
    const std::string asUser = ::geteuid() == 0 ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const struct
    {
        const char *task;
        std::string shows;
        int exitStatus;
    } cases[] = {
        { "dns",
          "dns: skipped (This task needs administrator rights: run it from Disk Sorvik, or with: sudo sorvik "
          "maintain dns)",
          1 },
        { "fonts", "fonts: unchanged (fc-cache is not installed, so nothing was changed.)", 0 },
    };
    for (const auto &c : cases) {
        const std::string command = "cd '" + dir.path().string() + "' && HOME='" + dir.path().string() +
            "' SORVIK_DATA_DIR='" + (dir / "data").string() + "' PATH='" + (dir / "no-tools").string() + "' " + asUser +
            "'" + test::TestPaths::engine().string() + "' maintain " + c.task + " --yes 2>&1";
        std::string out;
        FILE *pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::array<char, 4096> buffer {};
        while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
            out.append(buffer.data(), n);
        const int status = ::pclose(pipe);
        EXPECT_EQ(out, c.shows + "\n") << c.task;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << c.task << ": " << status;
    }
}

// A fix deletes (the thumbnail cache): run by hand it needs --yes, as every deletion of the engine does;
// the app's requests over serve have been approved in the app.
TEST(OptimizeCommand, FixesRunByHandNeedYes)
{
    test::TempDir dir;
    const fs::path thumb = dir.write("home/.cache/thumbnails/normal/a.png", "png");
    const struct
    {
        std::vector<std::string> args;
        bool fromApp;
        bool deletes;
    } cases[] = {
        { { "thumbnails" }, false, false },
        { { "thumbnails", "--yes" }, false, true },
        { { "thumbnails" }, true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + (c.fromApp ? " from the app" : ""));
        dir.write("home/.cache/thumbnails/normal/a.png", "png");
        CommandContext ctx;
        ctx.environment = { { "HOME", (dir / "home").string() }, { "SORVIK_DATA_DIR", (dir / "data").string() } };
        ctx.args = c.args;
        ctx.fromApp = c.fromApp;
        const Answer a = runCommand(ctx, "optimize");
        EXPECT_EQ(fs::exists(thumb), !c.deletes);
        if (!c.deletes) {
            ASSERT_EQ(a.status, "failed");
            EXPECT_EQ(a.errors.at(0).code, "confirmation_required");
        }
    }
}

TEST(SystemCheckup, ThumbnailFixEmptiesTheCacheButNotWhatLinksPointAt)
{
    test::TempDir dir;
    const std::string big(300'000, 'x');
    dir.write("cache/thumbnails/large/a.png", big);
    dir.write("cache/thumbnails/normal/b.png", big);
    const fs::path precious = dir.write("photos/keep.jpg", "precious");
    fs::create_symlink(dir / "photos", dir / "cache/thumbnails/normal/link");

    SystemCheckup checkup({ dir / "home", {}, dir / "cache" });
    Json thumbs;
    const Json report = checkup.check(1);
    for (const auto &c : report["checks"])
        if (c["id"] == "thumbnails")
            thumbs = c;
    EXPECT_EQ(thumbs["group"], "fine"); // 600 KB is below the threshold
    EXPECT_GE(thumbs["measure"]["bytes"].get<std::uint64_t>(), 600'000u);

    Json items = Json::array();
    std::uint64_t freed = 0;
    const auto outcome = checkup.fix("thumbnails", items, freed);
    ASSERT_TRUE(outcome);
    EXPECT_EQ((*outcome)["result"], "done");
    EXPECT_LE((*outcome)["after"]["bytes"].get<std::uint64_t>(), 4096u); // the empty folder itself
    EXPECT_GE(freed, 600'000u);
    EXPECT_EQ(items.at(0)["outcome"]["result"], "deleted");
    EXPECT_TRUE(fs::exists(dir / "cache/thumbnails"));
    EXPECT_TRUE(fs::is_empty(dir / "cache/thumbnails"));
    EXPECT_EQ(test::readFile(precious), "precious");
    EXPECT_FALSE(checkup.fix("free-space", items, freed));
}

// What the user excluded from cleaning stays out of every clean by rule: the checkup shows the thumbnail
// cache as excluded instead of offering its fix, and the fix leaves it; an exclusion inside the cache
// counts too, and with the list of exclusions lost nothing is emptied by rule. Removing the exclusion
// gives the fix back.
TEST(OptimizeCommand, TheThumbnailFixLeavesWhatTheUserExcluded)
{
    test::TempDir dir;
    const fs::path home = dir.mkdir("home");
    const std::string thumbnails = (home / ".cache/thumbnails").string();
    const struct
    {
        const char *name;
        std::vector<std::string> exclude; // empty: no exclusion; "lost": the list is damaged for good
    } cases[] = {
        { "the cache excluded", { thumbnails } },
        { "a folder inside it excluded", { thumbnails + "/large" } },
        { "the list of exclusions lost", { "lost" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / "data" / c.name;
        dir.write("home/.cache/thumbnails/large/a.png", std::string(300'000, 'x'));
        const std::map<std::string, std::string> env = { { "HOME", home.string() },
                                                         { "SORVIK_DATA_DIR", data.string() } };
        const auto run = [&](std::vector<std::string> args, const char *command) {
            CommandContext ctx;
            ctx.environment = env;
            ctx.args = std::move(args);
            ctx.fromApp = true;
            return runCommand(ctx, command);
        };
        if (c.exclude.front() == "lost") {
            fs::create_directories(data);
            std::ofstream(data / "exclusions.json") << "[\"damaged";
        } else {
            ASSERT_EQ(run(c.exclude, "exclude").status, "ok");
        }

        const Answer check = run({ "--check" }, "optimize");
        for (const auto &item : check.payload["results"]["checks"]) {
            if (item["id"] == "thumbnails") {
                EXPECT_EQ(item.value("excluded", false), true) << item.dump();
                EXPECT_FALSE(item.contains("fix"));
            }
        }
        const Answer fix = run({ "thumbnails" }, "optimize");
        EXPECT_EQ(fix.payload["results"]["fixes"].at(0)["result"], "skipped") << fix.payload.dump();
        EXPECT_NE(fix.humanText.find("thumbnails: skipped (You excluded"), std::string::npos) << fix.humanText;
        EXPECT_TRUE(fs::exists(home / ".cache/thumbnails/large/a.png"));
    }

    const fs::path data = dir / "data" / "the cache excluded";
    CommandContext ctx;
    ctx.environment = { { "HOME", home.string() }, { "SORVIK_DATA_DIR", data.string() } };
    ctx.args = { "--remove", thumbnails };
    ASSERT_EQ(runCommand(ctx, "exclude").status, "ok");
    ctx.args = { "thumbnails" };
    ctx.fromApp = true;
    EXPECT_EQ(runCommand(ctx, "optimize").payload["results"]["fixes"].at(0)["result"], "done");
    EXPECT_FALSE(fs::exists(home / ".cache/thumbnails/large/a.png"));
}
