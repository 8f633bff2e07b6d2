/*
 * Runs findings, clean, exclude and review commands against a small made-up home directory and
 * checks the JSON they answer with and what is left on disk. Each test starts from a fresh tree in
 * a temporary folder, with the engine's data directory beside the home rather than in it. A test
 * that needs build output calls scan() first, which saves a scan that later commands read; tests
 * that skip it see only places found without one. State passes between commands through that data
 * directory, so the order of scanning, excluding, damaging a file and cleaning is part of each
 * test.
 */
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace sorvik::engine {
namespace {
namespace fs = std::filesystem;

// A home with tool caches, agent data, an installer and three projects, scanned as a folder scope.
class FindingsFixture : public ::testing::Test
{
protected:
    // The tree pairs items that should match with near misses that should not: tool.deb with
    // letter.pdf, a node_modules beside a package.json with one that has none, and a filled cache
    // folder with an empty one.
    void SetUp() override
    {
        // File sizes differ so that the order by size can be predicted: pip at 20000 bytes comes
        // first, ahead of the cargo output at 15000.
        dir.write("home/.cache/pip/http/a", std::string(20000, 'p'));
        dir.write("home/.cache/thumbnails/normal/x.png", std::string(3000, 't'));
        dir.write("home/.cache/mozilla/firefox/cache2/e", std::string(9000, 'm'));
        dir.write("home/.cache/some-app/blob", std::string(4000, 's'));
        dir.mkdir("home/.cache/empty-app");
        dir.write("home/.npm/_cacache/index", std::string(7000, 'n'));
        dir.write("home/.claude/projects/p/session.jsonl", std::string(6000, 'c'));
        dir.write("home/.claude/local/bin/claude", std::string(8000, 'b'));
        dir.write("home/Downloads/tool.deb", std::string(5000, 'd'));
        dir.write("home/Downloads/letter.pdf", std::string(5000, 'l'));
        dir.write("home/code/web/package.json", "{}");
        dir.write("home/code/web/node_modules/dep/index.js", std::string(12000, 'j'));
        dir.write("home/code/web/node_modules/dep/package.json", "{}");
        dir.write("home/code/web/node_modules/dep/node_modules/inner/i.js", "i");
        // No package.json lies beside this node_modules, so no rule may claim it.
        dir.write("home/code/stray/node_modules/x.js", "x");
        dir.write("home/code/rs/Cargo.toml", "[package]");
        dir.write("home/code/rs/target/debug/app", std::string(15000, 'r'));
        // Canonical, because tests build expected paths by appending to this string and cut it off
        // the front of reported ones; a symlink in the temporary path would make the two differ.
        homePath = fs::canonical(dir / "home").string();
        data = (dir / "sorvik").string();
        env.vars = { { "HOME", homePath }, { "SORVIK_DATA_DIR", data } };
        scope = { "--path", homePath };
    }

    // Not part of SetUp, since some tests check the answers given when no scan has been saved.
    void scan() { test::saveFixtureScan(homePath, data, test::folderScope(homePath)); }

    // Puts the scope right after the command name, so it stays ahead of any "--": { "clean",
    // "--safe", "--", p } becomes clean --path <home> --safe -- p. The list must hold at least the
    // command name. Commands that take no scope here, such as exclude, go through env.run
    // directly.
    Json run(std::vector<std::string> args)
    {
        args.insert(args.begin() + 1, scope.begin(), scope.end());
        return env.run(args);
    }

    // rule -> path relative to the home, of every finding listed.
    static std::map<std::string, std::string> byPath(const Json &findings, const std::string &home)
    {
        // The relative path is the key and "rule:safety" the value, as in ".cache/pip" ->
        // "pip_cache:safe". The extra 1 drops the slash after the home, so every finding must lie
        // below it: substr throws for the home itself.
        std::map<std::string, std::string> out;
        for (const auto &f : findings)
            out[f["path"]["display"].get<std::string>().substr(home.size() + 1)] =
                f["rule"].get<std::string>() + ":" + f["safety"].get<std::string>();
        return out;
    }

    test::TempDir dir;
    test::EngineEnv env;
    std::string homePath, data;
    std::vector<std::string> scope;
};

TEST_F(FindingsFixture, RulesMatchCachesAgentDataInstallersAndBuildOutput)
{
    scan();
    // A limit of 0 means no limit, as the full list and the truncated count of 0 below confirm.
    const Json line = run({ "findings", "--limit", "0" });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    const Json &r = line["results"];
    // The whole map is compared, so an extra finding fails as well as a missing one. The empty
    // cache folder, the stray node_modules and letter.pdf must therefore stay out, while an
    // unknown cache such as some-app falls to the general rule and needs review.
    const std::map<std::string, std::string> expected = {
        { ".cache/pip", "pip_cache:safe" },
        { ".cache/thumbnails", "thumbnails:safe" },
        { ".cache/mozilla", "browser_cache:safe" },
        { ".cache/some-app", "user_cache:review" },
        { ".npm/_cacache", "npm_cache:safe" },
        { ".claude/projects", "claude_projects:review" },
        { ".claude/local", "claude_install:keep" },
        { "Downloads/tool.deb", "downloaded_installer:review" },
        { "code/web/node_modules", "node_modules:review" }, // the nested one belongs to it
        { "code/rs/target", "cargo_target:safe" },
    };
    EXPECT_EQ(byPath(r["findings"], homePath), expected);
    EXPECT_EQ(r["truncated"], 0);

    // Starting at the largest value lets the first finding pass; after that no finding may be
    // larger than the one before it.
    std::uint64_t previous = UINT64_MAX, safe = 0;
    for (const auto &f : r["findings"]) {
        EXPECT_LE(f["allocated_bytes"].get<std::uint64_t>(), previous);
        previous = f["allocated_bytes"];
        EXPECT_FALSE(f["explanation"].get<std::string>().empty());
        EXPECT_FALSE(f["excluded"].get<bool>());
        if (f["safety"] == "safe")
            safe += f["allocated_bytes"].get<std::uint64_t>();
        if (f["rule"] == "thumbnails") {
            // The folder itself is meant to survive cleaning, which the clean test checks on disk.
            EXPECT_EQ(f["cleanup"]["kind"], "delete_contents");
        }
        if (f["rule"] == "downloaded_installer") {
            EXPECT_EQ(f["kind"], "file");
        }
    }
    // The total must equal the sum over the listed findings, which holds only because nothing was
    // cut off by a limit.
    EXPECT_EQ(r["totals"]["safe"]["allocated_bytes"], safe);
    // Safe are pip, thumbnails, mozilla, npm and the cargo target; with four to review and one to
    // keep, that makes the ten expected entries.
    EXPECT_EQ(r["totals"]["safe"]["count"], 5);
    EXPECT_EQ(r["totals"]["review"]["count"], 4);
    EXPECT_EQ(r["totals"]["keep"]["count"], 1);
}

TEST_F(FindingsFixture, WithoutAScanOnlyFixedPlacesAreListedAndTheAnswerSaysSo)
{
    const Json line = run({ "findings" });
    ASSERT_EQ(line["status"], "ok");
    EXPECT_EQ(line["warnings"].size(), 1u);
    const auto found = byPath(line["results"]["findings"], homePath);
    // Build output can be anywhere in the home, so it is known only from a scan, whereas the pip
    // cache has a fixed place.
    EXPECT_EQ(found.count("code/rs/target"), 0u);
    EXPECT_EQ(found.count(".cache/pip"), 1u);
}

TEST_F(FindingsFixture, FiltersAndLimitKeepTotalsOverEveryMatch)
{
    scan();
    const Json safe = run({ "findings", "--safety", "safe", "--limit", "1" })["results"];
    ASSERT_EQ(safe["findings"].size(), 1u);
    // Five findings are safe and one is shown, so four are cut. The totals still count all five:
    // the safety filter applies to them, the limit does not.
    EXPECT_EQ(safe["truncated"], 4);
    EXPECT_EQ(safe["totals"]["safe"]["count"], 5);
    EXPECT_EQ(safe["totals"]["review"]["count"], 0);
    EXPECT_EQ(safe["findings"][0]["rule"], "pip_cache"); // the largest

    const Json agents = run({ "findings", "--category", "ai_agents", "--limit", "0" })["results"];
    EXPECT_EQ(agents["findings"].size(), 2u);
    for (const auto &f : agents["findings"])
        EXPECT_EQ(f["tool"], "Claude Code");

    // Safety names are case-sensitive, and an unknown one fails the command instead of matching
    // nothing.
    EXPECT_EQ(run({ "findings", "--safety", "Safe" })["status"], "failed");
}

TEST_F(FindingsFixture, ExcludedItemsAreMarkedAndCountedApart)
{
    const std::string pip = homePath + "/.cache/pip";
    ASSERT_EQ(env.run({ "exclude", "--", pip })["status"], "ok");
    Json r = run({ "findings", "--safety", "safe" })["results"];
    EXPECT_EQ(r["totals"]["excluded"]["count"], 1);
    // Four safe places are known without a scan; excluding pip moves it out of this count and
    // leaves thumbnails, mozilla and npm.
    EXPECT_EQ(r["totals"]["safe"]["count"], 3); // no scan: the cargo output is not listed
    // An excluded item is still listed, only marked, and no other item may carry the mark.
    for (const auto &f : r["findings"])
        EXPECT_EQ(f["excluded"].get<bool>(), f["path"]["display"] == pip);

    // "--remove" after "--" is a path, not the option.
    EXPECT_EQ(env.run({ "exclude", "--", "--remove" })["status"], "failed");
    ASSERT_EQ(env.run({ "exclude", "--remove", "--", pip })["status"], "ok");
    r = run({ "findings", "--safety", "safe" })["results"];
    EXPECT_EQ(r["totals"]["excluded"]["count"], 0);
    EXPECT_EQ(r["totals"]["safe"]["count"], 4);
}

TEST_F(FindingsFixture, CleanSafeDeletesOnlyWhatTheRulesRateSafe)
{
    scan();
    ASSERT_EQ(env.run({ "exclude", homePath + "/.npm/_cacache" })["status"], "ok");
    // Each path stands for a different outcome, and one refusal must not stop the others from
    // being deleted, hence the status "partial".
    const Json line = run({ "clean", "--safe", "--", homePath + "/.cache/pip", homePath + "/.cache/thumbnails",
                            homePath + "/code/rs/target", homePath + "/.claude/projects",
                            homePath + "/Downloads/letter.pdf", homePath + "/.npm/_cacache", homePath + "/.cache" });
    ASSERT_EQ(line["status"], "partial") << line.dump();
    std::map<std::string, std::string> outcome;
    for (const auto &item : line["results"]["items"]) {
        const Json &o = item["outcome"];
        // The reason is added only when there is one, so a plain deletion reads "deleted" with no
        // colon.
        outcome[item["path"]["display"].get<std::string>().substr(homePath.size() + 1)] =
            o["result"].get<std::string>() + (o.contains("reason") ? ":" + o["reason"].get<std::string>() : "");
    }
    const std::map<std::string, std::string> expected = {
        { ".cache/pip", "deleted" },
        { ".cache/thumbnails", "deleted" },
        { "code/rs/target", "deleted" },
        { ".claude/projects", "refused:not_safe" },
        { "Downloads/letter.pdf", "refused:not_offered" },
        { ".npm/_cacache", "skipped:excluded" },
        { ".cache", "refused:protected" },
    };
    EXPECT_EQ(outcome, expected);
    EXPECT_FALSE(fs::exists(dir / "home/.cache/pip"));
    // Only the contents of this folder go, unlike pip, whose folder is removed too.
    EXPECT_TRUE(fs::is_directory(dir / "home/.cache/thumbnails"));
    EXPECT_FALSE(fs::exists(dir / "home/.cache/thumbnails/normal"));
    EXPECT_FALSE(fs::exists(dir / "home/code/rs/target"));
    EXPECT_TRUE(fs::exists(dir / "home/.claude/projects/p/session.jsonl"));
    EXPECT_TRUE(fs::exists(dir / "home/Downloads/letter.pdf"));
    EXPECT_TRUE(fs::exists(dir / "home/.npm/_cacache/index"));
    EXPECT_EQ(line["results"]["items"][0]["rule"], "pip_cache");
    // A lower bound from the pip and cargo files alone, 35000 bytes; the thumbnails and rounding
    // to disk blocks may add to it.
    EXPECT_GE(line["results"]["freed_bytes"].get<std::uint64_t>(), 20000u + 15000u);

    EXPECT_EQ(env.run({ "clean", homePath + "/.cache/mozilla" })["status"], "failed"); // no --safe
    EXPECT_TRUE(fs::exists(dir / "home/.cache/mozilla"));
}

// A damaged list of exclusions never drops them: the copy saved before stands in, and with none left
// clean refuses every finding until the next exclusion starts a new list.
TEST_F(FindingsFixture, ADamagedListOfExclusionsNeverLetsAnExcludedItemGo)
{
    scan();
    const std::string npm = homePath + "/.npm/_cacache", pip = homePath + "/.cache/pip";
    const fs::path file = fs::path(data) / "exclusions.json";
    // Keys are full paths here, and the colon is always added, so a deletion without a reason
    // reads "deleted:".
    const auto outcomes = [&](const Json &line) {
        std::map<std::string, std::string> out;
        for (const auto &item : line["results"]["items"])
            out[item["path"]["display"]] =
                item["outcome"]["result"].get<std::string>() + ":" + item["outcome"].value("reason", std::string());
        return out;
    };

    ASSERT_EQ(env.run({ "exclude", "--", npm })["status"], "ok");
    // A second exclusion is needed so that the copy saved before it already holds npm.
    ASSERT_EQ(env.run({ "exclude", "--", homePath + "/.cache/mozilla" })["status"], "ok");
    // Opening the stream empties the file, and the temporary closes at the end of the statement,
    // so the next command reads the cut-off text.
    std::ofstream(file) << "[\"" + npm; // cut short: the copy before the last exclusion stands in
    Json line = run({ "findings", "--safety", "safe" });
    // Only npm counts: the mozilla exclusion was in the damaged list and not yet in the older
    // copy.
    EXPECT_EQ(line["results"]["totals"]["excluded"]["count"], 1);
    EXPECT_NE(line["warnings"].dump().find("damaged"), std::string::npos);

    fs::remove(fs::path(data) / "exclusions.json.previous");
    std::ofstream(file) << "[\"" + npm; // and now with no good copy left
    line = run({ "findings", "--safety", "safe" });
    EXPECT_NE(line["warnings"].dump().find("damaged"), std::string::npos);
    // Pip was never excluded, yet it is refused too, because without a readable list nothing can
    // show that.
    line = run({ "clean", "--safe", "--", npm, pip });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { npm, "refused:exclusions_damaged" },
                                                    { pip, "refused:exclusions_damaged" } }));
    EXPECT_TRUE(fs::exists(dir / "home/.npm/_cacache/index"));
    EXPECT_TRUE(fs::exists(dir / "home/.cache/pip/http/a"));

    // The new list holds only what is named now, so npm must be given again; pip can then be
    // deleted.
    ASSERT_EQ(env.run({ "exclude", "--", npm })["status"], "ok");
    line = run({ "clean", "--safe", "--", npm, pip });
    EXPECT_EQ(outcomes(line),
              (std::map<std::string, std::string> { { npm, "skipped:excluded" }, { pip, "deleted:" } }));
    EXPECT_TRUE(fs::exists(dir / "home/.npm/_cacache/index"));
}

// Build output is offered only where it is the user's own: a folder another user owns is not rated,
// and neither is anything under the system's own folders, whoever runs the engine.
TEST_F(FindingsFixture, OnlyTheUsersOwnBuildOutputIsOffered)
{
    dir.write("home/code/py/__pycache__/m.pyc", std::string(4000, 'c'));
    dir.write("home/code/shared/__pycache__/s.pyc", std::string(4000, 's'));
    // Changing the owner needs privileges the test may lack, so the result is kept and decides
    // which checks apply. It happens before the scan, so the scan meets the new owner.
    const bool changedOwner = ::chown((dir / "home/code/shared/__pycache__").c_str(), 54321, 54321) == 0;
    scan();
    std::map<std::string, std::string> found =
        byPath(run({ "findings", "--limit", "0" })["results"]["findings"], homePath);
    EXPECT_EQ(found["code/py/__pycache__"], "python_bytecode:safe");
    const Json refused = run({ "clean", "--safe", "--", homePath + "/code/shared/__pycache__" });
    if (changedOwner) {
        EXPECT_FALSE(found.count("code/shared/__pycache__"));
        EXPECT_EQ(refused["results"]["items"][0]["outcome"]["reason"], "not_offered");
    }
    EXPECT_TRUE(fs::exists(dir / "home/code/shared/__pycache__/s.pyc"));

    // The system's Python keeps its bytecode beside its modules: never rated, only listed.
    std::error_code ec;
    // With an error code, canonical returns instead of throwing where the folder is missing, and
    // the rest of the test is then skipped.
    const fs::path system = fs::canonical("/usr/lib/python3/dist-packages", ec);
    if (ec || !fs::exists(system))
        GTEST_SKIP() << "no system Python folder to look at";
    // A copy of the environment with its own data directory keeps this scan apart from the one of
    // the home.
    test::EngineEnv systemScope = env;
    const std::string data2 = (dir / "sorvik-system").string();
    systemScope.vars["SORVIK_DATA_DIR"] = data2;
    ASSERT_EQ(systemScope.run({ "scan", "--path", system.string() })["status"], "complete");
    // Called on the environment directly, since run() would add the home as scope.
    const Json listed = systemScope.run({ "findings", "--path", system.string(), "--limit", "0" });
    for (const auto &f : listed["results"]["findings"])
        EXPECT_EQ(f["path"]["display"].get<std::string>().rfind(system.string(), 0), std::string::npos) << f.dump();
}

// Build output is cleaned as the scan showed it: what the build wrote since stays, with its folders.
TEST_F(FindingsFixture, BuildOutputWrittenSinceTheScanStays)
{
    scan();
    // Must come after scan(): the saved scan then knows debug/app but not this file, so app goes
    // while new-object and the folders holding it stay.
    dir.write("home/code/rs/target/debug/new-object", "added after the scan");
    const Json line = run({ "clean", "--safe", homePath + "/code/rs/target" });
    EXPECT_EQ(line["results"]["items"][0]["outcome"]["result"], "partial");
    EXPECT_EQ(line["results"]["items"][0]["outcome"]["reason"], "appeared_since_scan");
    EXPECT_EQ(test::readFile(dir / "home/code/rs/target/debug/new-object"), "added after the scan");
    EXPECT_FALSE(fs::exists(dir / "home/code/rs/target/debug/app"));
}

TEST_F(FindingsFixture, ReviewRefreshRecordsWhatTheRulesOffer)
{
    scan();
    const Json line = run({ "review", "--refresh" });
    ASSERT_EQ(line["status"], "ok") << line.dump();
    const std::string saved = test::readFile(fs::path(data) / "review.json");
    const Json list = Json::parse(saved);
    // The same ten findings as in the first test, keyed by full path; those to review or keep are
    // recorded along with the safe ones.
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list[homePath + "/code/web/node_modules"]["rule"], "node_modules");
}

} // namespace
} // namespace sorvik::engine
