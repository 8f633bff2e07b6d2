// Every answer of the scan, query and cleaning commands decodes with the app's records, on one home.
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/CleanupResult.h"
#include "SorvikKit/records/DuplicatesResult.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/LargeItems.h"
#include "SorvikKit/records/Listing.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/SearchResults.h"
#include "SorvikKit/records/TrashListing.h"
#include "shared/history/UsageHistory.h"
#include "tests/engine/AnswerResults.h"
#include "tests/engine/FixtureScan.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace sorvik;
namespace fs = std::filesystem;

namespace {

using test::answerResults;

} // namespace

// Runs the engine's commands on one small home and decodes each answer with the app's record
// types, so a key the two sides disagree on shows up here. The order matters: the scan comes first
// because the later queries are asked about the same scope, and the commands that remove things
// come after the ones that only read. The history answer is checked last, as raw text and as a
// decoded value.
TEST(ScanAnswersDecode, EveryAnswerOfAScannedHomeDecodes)
{
    test::TempDir dir;
    const fs::path home = dir.mkdir("home");
    // Both videos get this same content, so they serve as the large items, the search hits and the
    // duplicate group.
    const std::string big(300'000, 'b');
    dir.write("home/.cache/pip/wheels/w.whl", std::string(40'000, 'w'));
    dir.write("home/code/app/package.json", "{}");
    dir.write("home/code/app/node_modules/left-pad/index.js", std::string(9000, 'j'));
    dir.write("home/Videos/trip.mp4", big);
    dir.write("home/Videos/trip copy.mp4", big);
    dir.write("home/.local/share/Trash/files/old.txt", "old");
    dir.write("home/.local/share/Trash/info/old.txt.trashinfo",
              "[Trash Info]\nPath=/x/old.txt\nDeletionDate=2024-01-01T00:00:00\n");

    test::EngineEnv env;
    env.vars = { { "HOME", home.string() },
                 { "SORVIK_DATA_DIR", (dir / "data").string() },
                 { "SORVIK_MOUNTINFO", "/dev/null" } };
    const std::vector<std::string> scope = { "--path", home.string() };
    // Scope arguments go before any "--", as the app's argument builders put them.
    auto with = [&](std::vector<std::string> args) {
        // Inserted right after the command name: search trip becomes search --path HOME trip.
        args.insert(args.begin() + 1, scope.begin(), scope.end());
        return env.run(std::move(args));
    };

    const json::Json scanned = with({ "scan", "--progress" });
    const auto report = json::decode<ScanReport>(scanned);
    EXPECT_GT(report.metrics.allocatedBytes, 600'000u);
    // The report has to decode to the same value as the scan's own answer.
    EXPECT_EQ(json::decode<ScanReport>(with({ "report" })), report);

    const auto listing = answerResults<Listing>(with({ "ls", home.string(), "--limit", "200" }));
    EXPECT_FALSE(listing.entries.empty());
    EXPECT_FALSE(answerResults<Breakdown>(with({ "breakdown" })).buckets.empty());

    const auto large = answerResults<LargeItems>(with({ "large", "--min-size", "100000", "--limit", "10" }));
    // The next largest file is the wheel at 40,000 bytes, below the minimum of 100,000, so just
    // the two videos remain.
    EXPECT_EQ(large.items.size(), 2u);
    const auto found = answerResults<SearchResults>(with({ "search", "trip", "--limit", "10" }));
    EXPECT_EQ(found.items.size(), 2u);
    const auto dupes =
        answerResults<DuplicatesResult>(with({ "duplicates", "--min-size", "1", "--limit", "0", "--progress" }));
    // Even with a minimum of one byte there is one group, as no other two files here have equal
    // content.
    ASSERT_EQ(dupes.groups.size(), 1u);

    const auto findings = answerResults<FindingsResult>(with({ "findings", "--limit", "100" }));
    EXPECT_FALSE(findings.findings.empty());
    // Without --yes the answer is a listing, and the trash is still there for the emptying further
    // down.
    const auto trash = answerResults<TrashListing>(env.run({ "empty-trash" }));
    ASSERT_FALSE(trash.trashes.empty());

    // The cleaning answers, as the app sends them.
    const json::Json cleanLine = with({ "clean", "--safe", "--progress", "--", (home / ".cache/pip").string() });
    const auto cleaned = answerResults<CleanupResult>(cleanLine);
    EXPECT_EQ(cleaned.items.size(), 1u) << cleanLine.dump();
    EXPECT_GT(cleaned.freedBytes, 0u);
    const auto emptied = answerResults<CleanupResult>(env.run({ "empty-trash", "--yes", "--progress" }));
    EXPECT_FALSE(emptied.items.empty());

    // The history answer is what the monitor stores.
    env.run({ "history", "--record" });
    const json::Json history = env.run({ "history" });
    EXPECT_TRUE(sorvik::UsageHistory::isStorableAnswer(history.dump(), 0));
    const sorvik::UsageHistory decoded =
        sorvik::UsageHistory::fromEngineOutput(history.dump(), std::chrono::system_clock::now());
    // Checked with ASSERT because the next line dereferences points.
    ASSERT_TRUE(decoded.points);
    EXPECT_FALSE(decoded.points->empty());
    EXPECT_GT(decoded.volume.totalBytes, 0u);
}
