// The scan report's live capacity, its volume tests, the overview's coverage warning and scope arguments.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <gtest/gtest.h>

using namespace sorvik;

namespace {

// Builds a report of 12 files. The optional capacity is consistent in itself, with 280 used and
// 220 free out of 500, and has no hidden size yet. Without it the report has no coverage details
// at all.
ScanReport report(const std::string &kind, std::uint64_t allocated, bool withCapacity)
{
    ScanReport r;
    r.scope = { kind, { "/", false } };
    r.metrics = { 12, allocated };
    if (withCapacity) {
        ScanReport::Capacity capacity { "root", 500, 280, 220, std::nullopt };
        r.coverageDetails = ScanReport::CoverageDetails { "some_hint", capacity };
    }
    return r;
}

} // namespace

TEST(ScanReport, MinimalReportLine)
{
    // Only the required fields are given, so this shows which parts may be missing: the scan id,
    // the coverage details and the read errors. They stay empty and don't turn into zeros.
    const auto r = json::decodeText<ScanReport>(
        R"({"id":4,"status":"ok","started_at_unix_ms":500,"elapsed_ms":530,)"
        R"("scope":{"kind":"drive","root":{"display":"/"}},"metrics":{"files_seen":12,"allocated_bytes":640}})");
    EXPECT_FALSE(r.scanId);
    EXPECT_FALSE(r.coverageDetails);
    EXPECT_FALSE(r.readErrors);
    EXPECT_EQ(r.startedAt().time_since_epoch(), std::chrono::milliseconds(500));
    EXPECT_TRUE(r.isVolume());
    EXPECT_FALSE(r.hasDriveCapacity());
}

TEST(ScanReport, VolumeAndDriveCapacityTests)
{
    struct Case
    {
        const char *kind;
        bool withCapacity;
        bool isVolume, hasDriveCapacity;
    };
    // Every kind except "path" counts as a volume. Drive capacity needs both the kind "drive" and
    // a capacity in the coverage details.
    const Case cases[] = {
        { "drive", true, true, true },
        { "drive", false, true, false },
        { "path", true, false, false },
        { "volume", true, true, false }, // any other kind is a volume without drive capacity
    };
    for (const auto &c : cases) {
        const auto r = report(c.kind, 250, c.withCapacity);
        EXPECT_EQ(r.isVolume(), c.isVolume) << c.kind;
        EXPECT_EQ(r.hasDriveCapacity(), c.hasDriveCapacity) << c.kind;
    }
}

TEST(ScanReport, LiveCapacityStopsAtZero)
{
    struct Case
    {
        std::uint64_t liveTotal, liveFree;
        std::optional<std::uint64_t> allocated;
        std::uint64_t used, hidden;
    };
    // Used is total minus free, and hidden is used minus the allocated bytes, which come from the
    // scan unless given. The first row gives 500 - 200 = 300 used and 300 - 250 = 50 hidden. The
    // sizes are unsigned, so both steps must stop at 0: 320 allocated exceeds the 300 used, and
    // 600 free exceeds the total of 500.
    const Case cases[] = {
        { 500, 200, std::nullopt, 300, 50 }, // against the scan's 250 bytes
        { 500, 200, 320, 300, 0 }, // never wraps
        { 500, 600, std::nullopt, 0, 0 },
        { 500, 0, 100, 500, 400 },
    };
    for (const auto &c : cases) {
        const ScanReport r = report("drive", 250, true);
        const ScanReport live = r.withLiveCapacity(VolumeCapacity { "root", c.liveTotal, c.liveFree, {} }, c.allocated);
        const ScanReport::Capacity expected { "root", c.liveTotal, c.used, c.liveFree, c.hidden };
        EXPECT_EQ(live.coverageDetails->capacity, expected) << c.liveTotal << " " << c.liveFree;
        // Only the capacity is replaced. The hint and the scan's own metrics carry over, even when
        // another allocated size was passed in.
        EXPECT_EQ(live.coverageDetails->accessHint, "some_hint");
        EXPECT_EQ(live.metrics, r.metrics);
    }
}

TEST(ScanReport, LiveCapacityLeavesOtherReportsAlone)
{
    const VolumeCapacity live { "root", 500, 200, {} };
    // None of these reports has drive capacity, by kind or for lack of details, so live figures
    // must not add any.
    for (const auto &r : { report("path", 250, true), report("volume", 250, true), report("drive", 250, false) })
        EXPECT_EQ(r.withLiveCapacity(live), r) << r.scope.kind;
    const auto drive = report("drive", 250, true);
    // Without live figures the report keeps the capacity from the scan.
    EXPECT_EQ(drive.withLiveCapacity(std::nullopt), drive);
}

TEST(ScanReport, CoverageWarning)
{
    const std::string noAccess = "Full Disk Access is off, so some folders are skipped.";
    struct Case
    {
        std::optional<std::string> hint;
        std::optional<std::uint64_t> actionable;
        AccessStatus access;
        std::optional<std::string> expected;
    };
    // Missing access comes first: a status other than granted, or the full_disk_access_required
    // hint even with access granted, gives the access message and hides the folder count. Any
    // other hint is ignored. After that only a count above 0 gives a warning, with the singular
    // for 1 and grouped digits for large numbers.
    const Case cases[] = {
        { std::nullopt, std::nullopt, AccessStatus::granted, std::nullopt },
        { std::nullopt, 0, AccessStatus::granted, std::nullopt },
        { std::nullopt, 3, AccessStatus::granted, "3 folders couldn't be read." },
        { std::nullopt, 1, AccessStatus::granted, "1 folder couldn't be read." },
        { std::nullopt, 31'415, AccessStatus::granted, "31,415 folders couldn't be read." },
        { "full_disk_access_required", 3, AccessStatus::granted, noAccess },
        { "other_hint", 3, AccessStatus::granted, "3 folders couldn't be read." },
        { std::nullopt, 3, AccessStatus::notGranted, noAccess },
        { std::nullopt, std::nullopt, AccessStatus::unknown, noAccess },
    };
    for (const auto &c : cases) {
        ScanReport r = report("drive", 1, false);
        // Hint and count are set only when the case has them, so an empty one tests a report
        // without that part.
        if (c.hint)
            r.coverageDetails = ScanReport::CoverageDetails { c.hint, std::nullopt };
        if (c.actionable)
            r.readErrors = ScanReport::ReadErrors { *c.actionable };
        EXPECT_EQ(coverageWarning(r, c.access), c.expected);
    }
}

TEST(ScanScope, ArgumentsNameTheScope)
{
    EXPECT_EQ(ScanScope::drive().arguments(), (std::vector<std::string> { "--scope", "drive" }));
    // The path stays one argument with its space intact and without quotes, because the arguments
    // are a list and not a command line.
    EXPECT_EQ(ScanScope::forFolder("/home/ana/My Projects").arguments(),
              (std::vector<std::string> { "--path", "/home/ana/My Projects" }));
}
