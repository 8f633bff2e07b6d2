/*
 * Drives the engine's scan, breakdown, findings, history and optimize commands against throwaway
 * home and data folders and checks their JSON answers. The tests of the breakdown scan first and
 * ask second, with the same data folder for both, because the breakdown is answered from the
 * stored scan. The tests of usage changes skip the commands and feed hand-made samples and
 * snapshots to UsageHistory::changes, so their times do not depend on the clock. The record test
 * starts the engine as a separate process, and the last test compares reported free space with
 * statvfs on the running machine.
 */
#include "engine/core/CommandTable.h"
#include "engine/scan/UsageHistory.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sys/statvfs.h>

namespace sorvik::engine {
namespace {

namespace fs = std::filesystem;

// The first element of args is the command name and the rest become its arguments, so args must
// not be empty. The context gets just these two variables, which point the command at the test's
// own folders.
Answer run(const fs::path &data, const fs::path &home, std::vector<std::string> args)
{
    CommandContext ctx;
    const std::string name = args.front();
    ctx.args.assign(args.begin() + 1, args.end());
    ctx.environment = { { "SORVIK_DATA_DIR", data.string() }, { "HOME", home.string() } };
    return runCommand(ctx, name);
}

// The stream is a temporary, closed at the end of its statement, so the contents are written out
// before a following scan looks at them.
void writeFile(const fs::path &path, std::size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Returns a pointer into results, which must therefore outlive it, or nullptr when no bucket has
// this id.
const Json *bucket(const Json &results, const std::string &id)
{
    for (const auto &b : results.at("buckets")) {
        if (b.at("bucket") == id)
            return &b;
    }
    return nullptr;
}

TEST(BreakdownCommand, HomeFoldersLandInTheirBucketsAndAddUp)
{
    test::TempDir home, data;
    const auto file = [&](const std::string &rel, std::size_t size) {
        writeFile(home.path() / rel, size);
    };
    file("Documents/report.txt", 40000);
    file("Documents/site/node_modules/lib/index.js", 90000); // developer data inside documents
    file("Downloads/setup.iso", 120000);
    file("Pictures/cat.jpg", 60000);
    file(".cache/pip/wheel.whl", 80000);
    file(".cache/fontconfig/cache", 9000);
    file(".claude/projects/log.jsonl", 30000);
    file(".someapp/state", 5000); // an unknown dot-folder is app data
    file("notes.txt", 7000); // loose files in the home are other
    file("Dokumente/brief.odt", 3000); // a translated documents folder, named in user-dirs.dirs
    fs::create_directories(home / ".config");
    // The music entry names the home itself. Were it taken as a media folder, notes.txt would
    // count as media; the expected single file in media and in other rules that out. This file is
    // itself part of the scan and lands in app data.
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                   << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                   << "XDG_MUSIC_DIR=\"$HOME/\"\n";

    const std::string root = home.path().string();
    // A scan may end with a status other than "ok" and still be usable here, so just "failed"
    // stops the test.
    ASSERT_NE(run(data.path(), home.path(), { "scan", "--path", root }).status, "failed");
    const Answer a = run(data.path(), home.path(), { "breakdown", "--path", root });
    ASSERT_EQ(a.status, "ok");
    const Json &r = a.payload.at("results");

    std::vector<std::string> order;
    std::uint64_t sum = 0, files = 0;
    for (const auto &b : r.at("buckets")) {
        order.push_back(b.at("bucket"));
        sum += b.at("allocated_bytes").get<std::uint64_t>();
        files += b.at("files").get<std::uint64_t>();
        EXPECT_TRUE(b.at("label").is_string());
    }
    EXPECT_EQ(order,
              (std::vector<std::string> { "applications", "app_data", "developer", "ai_agents", "documents", "media",
                                          "downloads", "system", "other" }));
    EXPECT_EQ(sum, r.at("total_allocated_bytes").get<std::uint64_t>()) << "every byte is in exactly one bucket";
    // Ten files come from the helper above, the eleventh is user-dirs.dirs.
    EXPECT_EQ(files, 11u);

    const auto filesIn = [&](const char *id) {
        return bucket(r, id)->at("files").get<std::uint64_t>();
    };
    // report.txt and, through user-dirs.dirs, Dokumente/brief.odt. The index.js under Documents is
    // missing here because node_modules takes it to developer.
    EXPECT_EQ(filesIn("documents"), 2u);
    EXPECT_EQ(filesIn("developer"), 2u);
    EXPECT_EQ(filesIn("downloads"), 1u);
    EXPECT_EQ(filesIn("media"), 1u);
    EXPECT_EQ(filesIn("ai_agents"), 1u);
    // The fontconfig cache, .someapp/state and .config/user-dirs.dirs. The pip cache also lies
    // under .cache but counts as developer.
    EXPECT_EQ(filesIn("app_data"), 3u);
    EXPECT_EQ(filesIn("other"), 1u);
    EXPECT_EQ(filesIn("system"), 0u);

    std::vector<std::string> unlisted;
    for (const auto &u : bucket(r, "developer")->at("unlisted"))
        unlisted.push_back(u.at("path").at("display"));
    std::sort(unlisted.begin(), unlisted.end());
    // The pip cache is listed on the page as a finding; node_modules without its package.json is not.
    EXPECT_EQ(unlisted, (std::vector<std::string> { root + "/Documents/site/node_modules" }));
    // The key has to be there for this bucket whatever it holds, while media must not carry it at
    // all.
    ASSERT_TRUE(bucket(r, "ai_agents")->contains("unlisted"));
    EXPECT_FALSE(bucket(r, "media")->contains("unlisted"));

    // The home was scanned, not this folder inside it, and a breakdown is not cut out of the scan
    // of a parent.
    EXPECT_EQ(run(data.path(), home.path(), { "breakdown", "--path", root + "/Documents" }).status, "not_found");
}

// The developer and AI-agent pages head their lists with their bucket's size: whatever a page lists
// lies in its bucket, also a project's build output in Documents and a cache under ~/.cache that the
// folder rules give to other buckets; and none of it is offered as space the page cannot explain.
TEST(BreakdownCommand, WhatTheAreaPagesListLiesInTheirBuckets)
{
    test::TempDir home, data;
    const auto file = [&](const std::string &rel, std::size_t size) {
        writeFile(home.path() / rel, size);
    };
    file("Documents/shop/Cargo.toml", 100);
    // The Cargo.toml beside it makes target the build output of a project, unlike the node_modules
    // without package.json in the test above.
    file("Documents/shop/target/debug/shop", 400000);
    file(".cache/pipenv/http/blob", 90000);
    file(".cache/huggingface/hub/model.bin", 120000);
    file(".cache/claude-cli-nodejs/log.txt", 30000);
    file("Documents/letter.odt", 20000);
    const std::string root = home.path().string();
    test::EngineEnv env;
    env.vars = { { "SORVIK_DATA_DIR", data.path().string() }, { "HOME", root } };
    ASSERT_NE(env.run({ "scan", "--path", root })["status"], "failed");
    const Json breakdown = env.run({ "breakdown", "--path", root });
    ASSERT_EQ(breakdown["status"], "ok") << breakdown.dump();
    const Json findings = env.run({ "findings", "--path", root });
    ASSERT_EQ(findings["status"], "ok") << findings.dump();

    for (const char *area : { "developer", "ai_agents" }) {
        SCOPED_TRACE(area);
        std::uint64_t listed = 0;
        std::set<std::string> paths;
        for (const auto &f : findings["results"]["findings"]) {
            // Findings name their page in category with the same ids the breakdown uses for its
            // buckets, so the two answers can be compared directly.
            if (f["category"] == area) {
                listed += f["allocated_bytes"].get<std::uint64_t>();
                paths.insert(f["path"]["display"].get<std::string>());
            }
        }
        // With no findings listed would be 0 and the checks below would pass without testing
        // anything.
        EXPECT_GT(paths.size(), 0u);
        const Json *b = bucket(breakdown["results"], area);
        ASSERT_TRUE(b);
        // At least, not equal: the bucket may also hold data that no finding lists.
        EXPECT_GE(b->at("allocated_bytes").get<std::uint64_t>(), listed);
        for (const auto &u : b->at("unlisted"))
            EXPECT_FALSE(paths.count(u["path"]["display"].get<std::string>())) << u.dump();
    }
    // The letter stays in documents although the project next to it moves to developer. Its 20000
    // bytes are a lower bound, since allocation is counted in whole blocks.
    EXPECT_GE(bucket(breakdown["results"], "documents")->at("allocated_bytes").get<std::uint64_t>(), 20000u);
}

// The volume is fixed at 1000000 bytes. used must not exceed that, or the unsigned subtraction for
// the free bytes wraps around.
UsageHistory::Sample sample(std::uint64_t atMs, std::uint64_t used)
{
    return { atMs, used, 1000000, 1000000 - used };
}

constexpr std::uint64_t kHour = 3600ULL * 1000;
constexpr std::uint64_t kDay = 24 * kHour;
constexpr std::uint64_t kNow = 1800000000000ULL;

// A sample close enough to the start of a period is its exact reference. Failing that, the oldest
// sample inside the period serves, marked as not exact, and failing that an older one. With
// samples 10 minutes and 1 hour 2101 seconds old, the hour falls back to the 10-minute one, while
// the day takes the older one.
TEST(UsageHistoryChanges, ReferencePointPerPeriod)
{
    const struct
    {
        const char *what;
        std::vector<UsageHistory::Sample> samples;
        // period -> expected since, exact, used then; periods not listed are absent
        std::vector<std::tuple<std::string, std::uint64_t, bool, std::uint64_t>> expected;
    } cases[] = {
        { "no earlier samples", {}, {} },
        { "hourly samples for two days",
          [] {
              std::vector<UsageHistory::Sample> s;
              // Counts down so that the samples run from oldest to newest. The used bytes tell
              // which sample was picked: 24000 can only be the one from 24 hours ago.
              for (std::uint64_t h = 48; h >= 1; --h)
                  s.push_back(sample(kNow - h * kHour, 1000 * h));
              return s;
          }(),
          { { "hour", kNow - kHour, true, 1000 },
            { "day", kNow - kDay, true, 24000 },
            { "week", kNow - 48 * kHour, false, 48000 },
            { "month", kNow - 48 * kHour, false, 48000 } } },
        { "a sample just past the hour's tolerance",
          { sample(kNow - kHour - 2101 * 1000, 500), sample(kNow - 10 * 60 * 1000, 700) },
          { { "hour", kNow - 10 * 60 * 1000, false, 700 },
            { "day", kNow - kHour - 2101 * 1000, false, 500 },
            { "week", kNow - kHour - 2101 * 1000, false, 500 },
            { "month", kNow - kHour - 2101 * 1000, false, 500 } } },
        { "only an old sample far beyond the month",
          { sample(kNow - 90 * kDay, 100) },
          { { "hour", kNow - 90 * kDay, false, 100 },
            { "day", kNow - 90 * kDay, false, 100 },
            { "week", kNow - 90 * kDay, false, 100 },
            { "month", kNow - 90 * kDay, false, 100 } } },
    };
    for (const auto &c : cases) {
        const Json changes = UsageHistory::changes(c.samples, sample(kNow, 900), {});
        // Must stop the test on a mismatch, because the loop indexes expected by the position in
        // changes.
        ASSERT_EQ(changes.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const auto &[period, since, exact, then] = c.expected[i];
            const Json &ch = changes[i];
            EXPECT_EQ(ch.at("period"), period) << c.what;
            EXPECT_EQ(ch.at("since_unix_ms"), since) << c.what << " " << period;
            EXPECT_EQ(ch.at("exact"), exact) << c.what << " " << period;
            EXPECT_EQ(ch.at("used_bytes_then"), then) << c.what << " " << period;
            // Signed, because usage can shrink: against the 48000 of the oldest hourly sample the
            // change is 900 - 48000 = -47100.
            EXPECT_EQ(ch.at("change_bytes").get<std::int64_t>(), 900 - static_cast<std::int64_t>(then)) << c.what;
        }
    }
}

// The hour's reference is one hour old, later than both snapshots, so it gets no categories. The
// day's reference precedes both, so they are compared: developer gives 2000 - 5000 = -3000,
// downloads is absent from the first and counts from 0 to give 700, and media stays at 100 and is
// left out.
TEST(UsageHistoryChanges, CategoriesFromLastTwoBreakdownsInsideThePeriod)
{
    UsageHistory::Snapshot before {
        kNow - 3 * kHour, "a", { { "developer", 5000 }, { "media", 100 } }, { { "developer", "Developer" } }
    };
    UsageHistory::Snapshot after { kNow - 2 * kHour,
                                   "b",
                                   { { "developer", 2000 }, { "media", 100 }, { "downloads", 700 } },
                                   { { "developer", "Developer" }, { "downloads", "Downloads" } } };
    const std::vector<UsageHistory::Sample> samples { sample(kNow - kDay, 100), sample(kNow - kHour, 200) };
    const Json changes = UsageHistory::changes(samples, sample(kNow, 900), { before, after });
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_FALSE(changes[0].contains("categories")) << "the breakdowns lie before the hour's reference";
    const Json expected =
        Json::array({ { { "bucket", "developer" }, { "label", "Developer" }, { "change_bytes", -3000 } },
                      { { "bucket", "downloads" }, { "label", "Downloads" }, { "change_bytes", 700 } } });
    // Index 1 is the day, after the hour. Comparing whole arrays also fixes the order of the
    // entries.
    EXPECT_EQ(changes[1].at("categories"), expected);
}

TEST(HistoryCommand, RecordKeepsSamplesAndAnswersTheVolume)
{
    test::TempDir data;
    // A damaged line among the samples is skipped, not fatal.
    fs::create_directories(data / "history");
    std::ofstream(data / "history/samples.jsonl")
        << "{not json\n"
        << Json { { "at_unix_ms", 1000 }, { "used_bytes", 5 }, { "total_bytes", 10 }, { "free_bytes", 5 } }.dump()
        << "\n";
    const std::string engine = test::TestPaths::engine().string();
    const std::string cmd = "SORVIK_DATA_DIR='" + data.path().string() + "' " + engine + " history --record --json";
    std::string out;
    // The first run leaves a sample behind, which the second needs as its reference.
    for (int i = 0; i < 2; ++i) {
        // Keeps the second run's answer alone for the parsing below.
        out.clear();
        FILE *p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::array<char, 4096> buf {};
        std::size_t n = 0;
        // Reads until the engine closes its output, so that it is not cut off while still writing
        // when pclose is called.
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        EXPECT_EQ(::pclose(p), 0);
    }
    // Parses the whole output, so the command must print nothing but one JSON document on standard
    // output.
    const Json line = Json::parse(out);
    EXPECT_EQ(line.at("status"), "ok");
    const Json &r = line.at("results");
    const Json &v = r.at("volume");
    for (const char *k : { "total_bytes", "used_bytes", "free_bytes" })
        EXPECT_TRUE(v.at(k).is_number_unsigned()) << k;
    EXPECT_TRUE(v.at("name").is_string());
    EXPECT_FALSE(v.at("uuid").get<std::string>().empty());
    // The 1970 sample is older than kept; the first run's sample is the reference of every period.
    const auto samples = UsageHistory::readSamples(data.path());
    // One sample per run; the damaged line and the 1970 sample are both gone.
    ASSERT_EQ(samples.size(), 2u);
    ASSERT_EQ(r.at("changes").size(), 4u);
    EXPECT_EQ(r.at("changes")[0].at("since_unix_ms"), samples[0].atUnixMs);
    // The first run was moments ago, far from a full hour.
    EXPECT_EQ(r.at("changes")[0].at("exact"), false);
    EXPECT_EQ(r.at("points").size(), 2u);
}

} // namespace
} // namespace sorvik::engine

namespace sorvik::engine {
namespace {

// Free space is what the user can write (the blocks the file system keeps for root are not free to
// them), the same figure in every answer that gives one, as the shared library gives it to the app.
TEST(FreeSpace, EveryAnswerGivesWhatTheUserCanWrite)
{
    test::TempDir home, data;
    struct statvfs vfs
    {
    };
    ASSERT_EQ(::statvfs("/", &vfs), 0);
    // statvfs counts its blocks in units of f_frsize, not f_bsize.
    const double unit = static_cast<double>(vfs.f_frsize);
    const double available = static_cast<double>(vfs.f_bavail) * unit;
    // What the file system keeps for root: the distance between the right figure and the one a
    // mistaken use of f_bfree would give.
    const double gap = static_cast<double>(vfs.f_bfree - vfs.f_bavail) * unit;
    if (gap < 64.0 * 1024 * 1024)
        GTEST_SKIP() << "this file system keeps no blocks back, so both figures are the same";
    struct statvfs here
    {
    };
    ASSERT_EQ(::statvfs(home.path().c_str(), &here), 0);
    // The scan reports on the file system of the home, but available was measured on /, so the
    // comparison needs both to be the same.
    if (here.f_fsid != vfs.f_fsid)
        GTEST_SKIP() << "the temporary folder is on another file system than /";

    // Other programs may write between the measurement and the commands, so equality is too
    // strict. Half the gap still tells the figures apart: with 10 GiB kept back, a drift of 1 GiB
    // passes, while counting root's blocks as free is 10 GiB off and fails.
    const auto near = [&](const Json &bytes) {
        return std::abs(bytes.get<double>() - available) < gap / 2;
    };
    const Answer scan = run(data.path(), home.path(), { "scan", "--path", home.path().string() });
    EXPECT_TRUE(near(scan.payload.at("coverage_details").at("capacity").at("free_bytes"))) << scan.payload.dump();
    const Answer history = run(data.path(), home.path(), { "history" });
    EXPECT_TRUE(near(history.payload.at("results").at("volume").at("free_bytes")));
    const Answer checkup = run(data.path(), home.path(), { "optimize", "--check" });
    for (const auto &check : checkup.payload.at("results").at("checks")) {
        if (check.at("id") == "free-space") {
            EXPECT_TRUE(near(check.at("measure").at("free_bytes")));
        }
    }
    const Json &volume = history.payload.at("results").at("volume");
    // Exact this time, as the three figures come from one answer. With 100 blocks, 20 free and 15
    // of them available, free is 15, so used must be 85 for a total of 100; 80 would leave root's
    // 5 blocks unaccounted for.
    EXPECT_EQ(volume.at("used_bytes").get<std::uint64_t>() + volume.at("free_bytes").get<std::uint64_t>(),
              volume.at("total_bytes").get<std::uint64_t>());
}

} // namespace
} // namespace sorvik::engine
