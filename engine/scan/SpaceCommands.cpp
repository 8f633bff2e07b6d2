// breakdown and history: where the space of the saved scan goes, and how used space changed.
#include "engine/clean/FindingRule.h"
#include "engine/clean/FindingsScanner.h"
#include "engine/core/ByteText.h"
#include "engine/core/CommandTable.h"
#include "engine/core/PathValue.h"
#include "engine/core/TerminalText.h"
#include "engine/scan/SavedScan.h"
#include "engine/scan/ScanIndex.h"
#include "engine/scan/SpaceBreakdown.h"
#include "engine/scan/UsageHistory.h"
#include "engine/scan/Volumes.h"
#include "shared/core/Clock.h"

#include <set>
#include <string_view>

namespace sorvik::engine {

namespace {

// Limit on the unlisted folders reported for each of the two buckets that carry such a list.
constexpr std::size_t kUnlistedFolders = 25;

} // namespace

// Feeds compute() with the user's home, the XDG folders and the places the findings know, then
// turns the buckets into JSON and text. For a drive scan it also stores the result as a snapshot,
// which historyCommand() reads for its categories.
Answer breakdownCommand(CommandContext &ctx)
{
    Answer failure;
    const auto scan = SavedScan::open(ctx, failure);
    if (!scan)
        return failure;
    const auto &scope = scan->scope;
    const auto &index = scan->index;
    std::string error;
    std::vector<std::string> warnings;
    std::vector<std::string> homes;
    const std::string home = ctx.home().string();
    if (!home.empty())
        homes.push_back(home);
    // What the developer and AI-agent pages list belongs to their buckets wherever it lies (a project's
    // build output in Documents, a cache under ~/.cache), so a page's total is never below its list.
    const FindingsScanner findings(ctx, scope);
    auto folders = SpaceBreakdown::userFolders(home, ctx.xdgConfigHome().string());
    std::set<std::string> listed;
    // Appended after the XDG folders because compute() lets the later entry win when two name the
    // same path. The paths are also remembered, to leave them out of the unlisted folders.
    for (const auto &[path, rule] : findings.locate()) {
        folders.emplace_back(path, rule->category);
        listed.insert(path);
    }
    // Holds views into the rules' own strings, so those must outlive the compute() call below.
    std::set<std::string_view> outputNames;
    for (const auto &rule : findingRules()) {
        if (!rule.folderName.empty())
            outputNames.insert(rule.folderName);
    }
    std::set<NodeId> listedOutput;
    const auto outputBucket = [&](NodeId folder, std::string_view name) -> const char * {
        // compute() asks this for each folder below the scan root. The name test comes first so
        // that the rule lookup runs only for names that some rule uses.
        if (!outputNames.count(name))
            return nullptr;
        const FindingRule *rule = findings.buildOutputRule(*index, folder);
        if (!rule)
            return nullptr;
        // Filled while compute() runs, so the unlisted folders can only be worked out after it has
        // returned.
        listedOutput.insert(folder);
        return rule->category.c_str();
    };
    const SpaceBreakdown breakdown =
        SpaceBreakdown::compute(*index, homes, folders, outputBucket, [&ctx] { return ctx.cancelled(); });
    // A cancelled compute() returns partial figures. Leaving here keeps them out of the answer and
    // out of the stored snapshots.
    if (ctx.cancelled())
        return Answer::cancelled();

    Json buckets = Json::array();
    std::string human =
        "Used space of " + TerminalText::path(scope.root) + ": " + byteText(breakdown.totalAllocatedBytes);
    for (const auto &b : breakdown.buckets) {
        Json bucket = {{"bucket", b.id}, {"label", b.label}, {"allocated_bytes", b.allocatedBytes}, {"files", b.files}};
        // The folders the developer and AI-agent pages cannot attribute to one of their own rules.
        if (b.id == "developer" || b.id == "ai_agents") {
            Json unlisted = Json::array();
            // The limit counts folders kept, not folders looked at. As the list is sorted largest
            // first, skipping listed ones still leaves the largest unlisted ones.
            for (std::size_t i = 0; i < b.folders.size() && unlisted.size() < kUnlistedFolders; ++i) {
                const std::string path = index->path(b.folders[i].node);
                if (listedOutput.count(b.folders[i].node) || listed.count(path))
                    continue;
                unlisted.push_back({{"path", pathJson(path)}, {"allocated_bytes", b.folders[i].allocatedBytes}});
            }
            bucket["unlisted"] = std::move(unlisted);
        }
        buckets.push_back(std::move(bucket));
        human += "\n  " + b.label + ": " + byteText(b.allocatedBytes);
    }

    if (scope.kind == ScanScope::Kind::Drive) {
        UsageHistory::Snapshot snapshot;
        // Dated by the start of the scan, not by this command, so asking again later does not make
        // old figures look new. The present time is used only when the report has no start time.
        snapshot.atUnixMs = index->report().value("started_at_unix_ms", nowUnixMs());
        snapshot.scanId = index->report().value("scan_id", std::string());
        for (const auto &b : breakdown.buckets) {
            snapshot.buckets.emplace_back(b.id, b.allocatedBytes);
            snapshot.labels[b.id] = b.label;
        }
        // A breakdown that cannot be remembered still answers; history then lacks its categories.
        UsageHistory::recordSnapshot(ctx.dataDir(), snapshot, &error, &warnings);
    }

    Answer answer = Answer::ok({{"buckets", std::move(buckets)}, {"total_allocated_bytes", breakdown.totalAllocatedBytes}});
    answer.warnings = std::move(warnings);
    answer.humanText = std::move(human);
    return answer;
}

// Needs no saved scan: it measures the root file system now and compares that with stored samples.
// The measurement is stored only with --record, but it is the end point of the changes and points
// either way.
Answer historyCommand(CommandContext &ctx)
{
    const auto capacity = Volumes::capacity("/");
    if (!capacity)
        return Answer::failed("capacity_unavailable", "The size of the root file system cannot be read.");
    UsageHistory::Sample now;
    now.atUnixMs = nowUnixMs();
    now.totalBytes = capacity->totalBytes;
    now.usedBytes = capacity->usedBytes;
    now.freeBytes = capacity->freeBytes;

    std::string error;
    // Recording comes before reading, so the new sample is among those read back. changes() and
    // points() pass over samples with the present time, so it is not counted twice.
    if (ctx.hasFlag("--record") && !UsageHistory::recordSample(ctx.dataDir(), now, &error))
        return Answer::failed("history_not_saved", error);

    std::vector<std::string> warnings;
    const auto samples = UsageHistory::readSamples(ctx.dataDir(), &warnings);
    const auto snapshots = UsageHistory::readSnapshots(ctx.dataDir(), &warnings);
    const auto mounts = Volumes::mounts();
    Json results = { { "volume",
                       { { "name", Volumes::label("/", mounts) },
                         { "uuid", Volumes::uuid("/", mounts) },
                         { "total_bytes", now.totalBytes },
                         { "used_bytes", now.usedBytes },
                         { "free_bytes", now.freeBytes } } },
                     { "changes", UsageHistory::changes(samples, now, snapshots) },
                     { "points", UsageHistory::points(samples, now) } };
    std::string human = "Used: " + byteText(now.usedBytes) + " of " + byteText(now.totalBytes);
    for (const auto &c : results["changes"]) {
        const std::int64_t d = c["change_bytes"].get<std::int64_t>();
        // Gets the size of a negative number without negating it directly, which would overflow
        // for the lowest value: for -5 it computes -(-4) + 1 = 5. No change shows as "+".
        human += "\n  " + c["period"].get<std::string>() + ": " + (d < 0 ? "-" : "+")
                 + byteText(d < 0 ? static_cast<std::uint64_t>(-(d + 1)) + 1 : static_cast<std::uint64_t>(d));
    }
    Answer answer = Answer::ok(std::move(results));
    answer.warnings = std::move(warnings);
    answer.humanText = std::move(human);
    return answer;
}

} // namespace sorvik::engine
