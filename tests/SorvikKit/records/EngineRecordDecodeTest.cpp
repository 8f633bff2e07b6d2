// Every answer record decodes the engine's own final line, fails as a whole on a malformed one, and maps
// unknown lenient values to their fallback.

#include "tests/SorvikKit/EngineFixture.h"

#include "SorvikKit/records/AccessStatus.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/CleanupResult.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/Listing.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/TrashListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <variant>

using namespace sorvik;
using json::Json;
using test::engineLine;

namespace {

// Serves the records that sit under "results"; scan reports and access answers are decoded from
// the whole line instead. at throws the JSON library's own error when the key is missing, not
// DecodeError, so the malformed table removes "/results" itself only for access.json.
template<typename T> T results(const Json &line)
{
    return json::decode<T>(line.at("results"));
}

// Decodes a fixture's line into the record its command answers with; throws DecodeError on failure.
void decodeAs(const std::string &fixture, const Json &line)
{
    // A fixture name that matches no branch ends up as a CleanupResult, which is how clean.json,
    // apply.json and empty-trash.json get there. A new fixture for another record needs its own
    // branch, or it is decoded as the wrong type.
    if (fixture == "scan.json" || fixture == "report.json")
        json::decode<ScanReport>(line);
    else if (fixture == "access.json")
        json::decode<AccessEnvelope>(line);
    else if (fixture == "breakdown.json")
        results<Breakdown>(line);
    else if (fixture == "ls.json")
        results<Listing>(line);
    else if (fixture == "findings.json")
        results<FindingsResult>(line);
    else if (fixture == "empty-trash-list.json")
        results<TrashListing>(line);
    else
        results<CleanupResult>(line);
}

// Tag for removing a key. A JSON null could not say this, because null is itself a replacement
// value in several cases and may decode differently from an absent key.
struct Remove
{
};

// A fixture line with one value replaced or one key removed.
Json mutated(const std::string &fixture, const std::string &pointer, const std::variant<Remove, Json> &change)
{
    // A local copy, so one case's change cannot leak into the next.
    Json line = engineLine(fixture);
    const Json::json_pointer at(pointer);
    // Removal goes through the parent, since erase needs the container and the key. at throws if
    // the parent is missing, but erasing an absent key does nothing, so a misspelt last part
    // leaves the line unchanged. The last part must be an object key, as erasing by name does not
    // work on arrays. Assignment behaves differently again: it creates a key that was not there.
    if (std::holds_alternative<Remove>(change))
        line.at(at.parent_pointer()).erase(at.back());
    else
        line[at] = std::get<Json>(change);
    return line;
}

} // namespace

TEST(EngineRecordDecode, EveryFixtureDecodes)
{
    for (const char *fixture :
         { "scan.json", "report.json", "access.json", "breakdown.json", "ls.json", "findings.json", "clean.json",
           "apply.json", "empty-trash.json", "empty-trash-list.json" }) {
        SCOPED_TRACE(fixture);
        const Json line = engineLine(fixture);
        // Tells a fixture of another schema version apart from a record that fails to decode. It
        // is an EXPECT, so the decode below still runs and reports its own result.
        EXPECT_EQ(line.at("schema_version"), 5);
        EXPECT_NO_THROW(decodeAs(fixture, line));
    }
}

TEST(EngineRecordDecode, ScanFixtureCarriesEveryGroup)
{
    const auto report = json::decode<ScanReport>(engineLine("scan.json"));
    EXPECT_EQ(report.scanId, "3f1c9a52-7be4-4d8e-9a61-0c2f5d7e8b14");
    EXPECT_EQ(report.scope.kind, "drive");
    EXPECT_EQ(report.scope.root, (PathValue { "/", false }));
    EXPECT_EQ(report.metrics.filesSeen, 1843297u);
    // Must be an ASSERT: the next line dereferences both coverageDetails and its capacity, which
    // are optional.
    ASSERT_TRUE(report.hasDriveCapacity());
    const auto &capacity = *report.coverageDetails->capacity;
    EXPECT_EQ(capacity.volumeName, "debian-root");
    EXPECT_EQ(capacity.usedBytes, capacity.totalBytes - capacity.freeBytes);
    // Hidden bytes are those in use on the drive that the scan's own allocated total does not
    // account for, so this ties the capacity group to the metrics group.
    EXPECT_EQ(capacity.hiddenBytes, capacity.usedBytes - report.metrics.allocatedBytes);
    ASSERT_TRUE(report.readErrors);
    EXPECT_EQ(report.readErrors->actionableTotal, 3u);
    // The difference may be under a microsecond, which forgives a tiny conversion loss but not a
    // coarser one: a time cut to whole seconds would be 123 ms off and fail.
    EXPECT_LT(std::chrono::abs(report.startedAt().time_since_epoch() - std::chrono::milliseconds(1781596800123)),
              std::chrono::microseconds(1));

    // A folder report has no drive coverage and no read errors, and both stay unset instead of
    // turning into groups full of zeros.
    const auto folder = json::decode<ScanReport>(engineLine("report.json"));
    EXPECT_FALSE(folder.isVolume());
    EXPECT_FALSE(folder.coverageDetails);
    EXPECT_FALSE(folder.readErrors);
}

// Adds up the totals again from the single findings, so a finding decoded with the wrong safety or
// exclusion flag shows up as an unequal sum.
TEST(EngineRecordDecode, FindingsFixtureTotalsMatchItsFindings)
{
    const auto answer = results<FindingsResult>(engineLine("findings.json"));
    ASSERT_EQ(answer.findings.size(), 8u);
    // Nothing here sets the counts before the first addition, so the sums rely on Totals starting
    // at zero by itself.
    FindingsResult::Totals sums;
    for (const auto &f : answer.findings) {
        // Exclusion is tested before safety, so an excluded finding counts once, under excluded,
        // whatever its safety says. The conditional yields a reference to a member of sums; a
        // plain auto would make a copy and the additions below would be lost.
        auto &total = f.excluded         ? sums.excluded
            : f.safety == Safety::safe   ? sums.safe
            : f.safety == Safety::review ? sums.review
                                         : sums.keep;
        total.allocatedBytes += f.allocatedBytes;
        total.count += 1;
    }
    EXPECT_EQ(sums, answer.totals);

    const Finding &pip = answer.findings[0];
    EXPECT_EQ(pip.id(), "/home/ana/.cache/pip");
    EXPECT_EQ(pip.tool, "pip");
    EXPECT_EQ(pip.cleanup.kind, Finding::Cleanup::Kind::deleteContents);
    EXPECT_TRUE(pip.isSelectedByDefault());
    EXPECT_FALSE(answer.findings[4].isSelectedByDefault()); // excluded
    // The two kinds are separate values: a cleanup of kind other does not stop the finding itself
    // from being a file.
    EXPECT_EQ(answer.findings[7].cleanup.kind, Finding::Cleanup::Kind::other);
    EXPECT_EQ(answer.findings[7].kind, Finding::Kind::file);
    EXPECT_FALSE(answer.findings[5].regenerates); // null
}

TEST(EngineRecordDecode, ListingBreakdownTrashAndAccessFixtures)
{
    const auto listing = results<Listing>(engineLine("ls.json"));
    EXPECT_EQ(listing.entries.size(), 9u);
    EXPECT_EQ(listing.truncated, 0u);
    // U+FFFD is the Unicode replacement character. The entry is found by its display text, but
    // that text no longer says exactly which file is meant, so a lossy entry can be neither listed
    // nor previewed.
    const Listing::Entry *odd = listing.entry("Caf\uFFFD notes");
    // entry gives null when no entry has that name, so the test has to stop here before the
    // pointer is used.
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->name.lossy);
    EXPECT_FALSE(odd->canBeListed());
    EXPECT_FALSE(odd->canBePreviewed());
    EXPECT_EQ(listing.entry("mpd.socket")->kind, Listing::Entry::Kind::other);
    // No state at all is different from State::read, the value an unknown state word falls back
    // to.
    EXPECT_FALSE(listing.entry("current-project")->state);

    const auto breakdown = results<Breakdown>(engineLine("breakdown.json"));
    // Needs 64 bits: a 32-bit sum wraps at 4,294,967,296 bytes, which folder sizes easily pass.
    std::uint64_t sum = 0;
    for (const auto &b : breakdown.buckets)
        sum += b.allocatedBytes;
    EXPECT_EQ(sum, breakdown.totalAllocatedBytes);
    ASSERT_NE(breakdown.bucket("developer"), nullptr);
    EXPECT_EQ(breakdown.bucket("developer")->unlisted->size(), 2u);
    // unlisted has three forms that must stay apart: developer has two folders, ai_agents has a
    // list that is present but empty, and media has no list.
    EXPECT_EQ(breakdown.bucket("ai_agents")->unlisted, std::vector<Breakdown::UnlistedFolder> {});
    EXPECT_FALSE(breakdown.bucket("media")->unlisted);
    // Bucket names are matched with exact case, and one that is not found gives null.
    EXPECT_EQ(breakdown.bucket("Developer"), nullptr);

    const auto trash = results<TrashListing>(engineLine("empty-trash-list.json"));
    EXPECT_EQ(trash.count, 3);
    EXPECT_EQ(trash.placesPhrase(), "on this computer and on Backup");
    const auto &notes = trash.trashes[0].items[1];
    // The time is optional and must be set before it is dereferenced. The expected value is
    // 1781596800500.5 ms, so a decoder that cut it to whole milliseconds would be 500 microseconds
    // off, far beyond the one allowed.
    ASSERT_TRUE(notes.trashedAt);
    // The fraction of a millisecond survives.
    EXPECT_LT(std::chrono::abs(notes.trashedAt->time_since_epoch() - std::chrono::microseconds(1781596800500500)),
              std::chrono::microseconds(1));
    // A missing time stays unset; zero would read as a real moment in 1970.
    EXPECT_FALSE(trash.trashes[1].items[0].trashedAt);

    EXPECT_EQ(json::decode<AccessEnvelope>(engineLine("access.json")).results.status, AccessStatus::granted);
}

TEST(EngineRecordDecode, MalformedAnswersFailAsAWhole)
{
    struct Case
    {
        const char *fixture;
        const char *pointer;
        std::variant<Remove, Json> change;
    };
    // Bad numbers must be refused, not converted. As an unsigned 64-bit value, -1 would turn into
    // 18446744073709551615, 1.5 would lose its fraction, and an errno of 4294967296, which is 2 to
    // the power of 32, would become 0 when cut to 32 bits. A number in quotes is refused too. An
    // object that lacks its required key, such as an empty cleanup or a reason with only a detail,
    // counts as broken and not as absent.
    const Case cases[] = {
        // scan report: required keys, unsigned numbers, optional groups that are present but broken
        { "scan.json", "/started_at_unix_ms", Remove {} },
        { "scan.json", "/elapsed_ms", Json(-1) },
        { "scan.json", "/scan_id", Json(5) },
        { "scan.json", "/scope/root", Json("/") }, // a bare string is not a path
        { "scan.json", "/scope/kind", Remove {} },
        { "scan.json", "/metrics/allocated_bytes", Json(1.5) },
        { "scan.json", "/coverage_details/capacity/total_bytes", Remove {} },
        { "scan.json", "/read_errors/actionable_total", Remove {} },
        { "report.json", "/metrics", Remove {} },
        // breakdown
        { "breakdown.json", "/results/buckets/0/files", Remove {} },
        { "breakdown.json", "/results/total_allocated_bytes", Json("214748364800") },
        { "breakdown.json", "/results/buckets/2/unlisted/0/path/display", Remove {} },
        // listing: kind and state must be strings even though they are lenient
        { "ls.json", "/results/truncated", Remove {} },
        { "ls.json", "/results/entries/0/kind", Json(3) },
        { "ls.json", "/results/entries/0/state", Json(1) },
        { "ls.json", "/results/directory/path", Remove {} },
        { "ls.json", "/results/entries/1/allocated_bytes", Json(-4096) },
        // findings: strict safety, required totals and cleanup
        { "findings.json", "/results/findings/0/safety", Json("Safe") },
        { "findings.json", "/results/findings/3/safety", Json("unknown") },
        { "findings.json", "/results/totals/review", Remove {} },
        { "findings.json", "/results/findings/0/cleanup", Remove {} },
        { "findings.json", "/results/findings/0/cleanup", Json::object() },
        { "findings.json", "/results/findings/0/excluded", Json("yes") },
        { "findings.json", "/results/findings/1/rule", Remove {} },
        { "findings.json", "/results/truncated", Json(true) },
        // cleanup results: strict outcome, reason shapes, int32 errno
        { "clean.json", "/results/items/0/outcome/result", Json("moved") },
        { "clean.json", "/results/items/0/outcome", Remove {} },
        { "clean.json", "/results/items/0/path", Remove {} },
        { "clean.json", "/results/freed_bytes", Remove {} },
        { "clean.json", "/results/items", Remove {} },
        { "clean.json", "/results/items/2/outcome/reason", Json(7) },
        { "clean.json", "/results/items/2/outcome/reason", Json::parse(R"({"detail":"in use by Files"})") },
        { "clean.json", "/results/items/3/outcome/errno", Json(4294967296LL) },
        // Trash listing
        { "empty-trash-list.json", "/results/count", Json(1.5) },
        { "empty-trash-list.json", "/results/allocated_bytes", Json(-1) },
        { "empty-trash-list.json", "/results/trashes/0/name", Remove {} },
        { "empty-trash-list.json", "/results/trashes/0/items/0/kind", Json(3) },
        { "empty-trash-list.json", "/results/trashes/0/items/0/trashed_unix_ms", Json("yesterday") },
        // access: the envelope's own status plays no part, but results.status must be there
        { "access.json", "/results", Remove {} },
        { "access.json", "/results/status", Remove {} },
        { "access.json", "/results/status", Json(3) },
    };
    for (const auto &c : cases) {
        // Names the row that failed, since all rows share the one EXPECT line below.
        SCOPED_TRACE(std::string(c.fixture) + " " + c.pointer);
        // Kept outside EXPECT_THROW, so an error from a bad pointer shows up as itself and not as
        // the result of decoding.
        const Json line = mutated(c.fixture, c.pointer, c.change);
        EXPECT_THROW(decodeAs(c.fixture, line), json::DecodeError);
    }
}

// A scan report is read from the top level of its line. The same good values moved one level down
// must fail, so that a report can't be mistaken for an answer that wraps its record in results.
TEST(EngineRecordDecode, ReportKeysWrappedInResultsDoNotDecode)
{
    // Not const, because [] is used on it below: for an absent key that form gives null, while on
    // a const value it is undefined.
    Json line = engineLine("report.json");
    Json wrapped = { { "id", line["id"] }, { "status", "ok" }, { "results", Json::object() } };
    for (const char *key : { "scan_id", "started_at_unix_ms", "elapsed_ms", "scope", "metrics" })
        wrapped["results"][key] = line[key];
    EXPECT_THROW(json::decode<ScanReport>(wrapped), json::DecodeError);
}

// Counterpart of the malformed table: each change here must still decode, and the row's check says
// which value it turned into.
TEST(EngineRecordDecode, LenientAndOptionalValuesTakeTheirFallback)
{
    using Check = std::function<void(const Json &)>;
    struct Case
    {
        const char *fixture;
        const char *pointer;
        std::variant<Remove, Json> change;
        // Gets the mutated line, not a decoded record, so that rows for different record types fit
        // in one table.
        Check check;
    };
    const auto accessIs = [](AccessStatus expected) {
        // Captures by value, because the returned lambda runs long after the helper's parameter is
        // gone.
        return [expected](const Json &line) {
            EXPECT_EQ(json::decode<AccessEnvelope>(line).results.status, expected);
        };
    };
    const auto firstEntry = [](auto expect) {
        return [expect](const Json &line) {
            // The entry belongs to a temporary listing that lives only until this statement ends,
            // so expect may read it but not keep a reference.
            expect(results<Listing>(line).entries.at(0));
        };
    };
    const auto firstFinding = [](auto expect) {
        return [expect](const Json &line) {
            expect(results<FindingsResult>(line).findings.at(0));
        };
    };
    // Unknown words fall back to a fixed value: access status to unknown, both kinds of a finding
    // to other, and an entry's state to read. A null or absent optional value stays unset, and a
    // null excluded counts as not excluded. Case matters, so "Granted" is as unknown as "revoked".
    const Case cases[] = {
        { "access.json", "/results/status", Json("not_granted"), accessIs(AccessStatus::notGranted) },
        { "access.json", "/results/status", Json("Granted"), accessIs(AccessStatus::unknown) },
        { "access.json", "/results/status", Json("revoked"), accessIs(AccessStatus::unknown) },
        { "access.json", "/status", Json("failed"), accessIs(AccessStatus::granted) },
        { "ls.json", "/results/entries/0/kind", Json("door"),
          firstEntry([](const Listing::Entry &e) { EXPECT_EQ(e.kind, Listing::Entry::Kind::other); }) },
        { "ls.json", "/results/entries/0/state", Json("archived"),
          firstEntry([](const Listing::Entry &e) { EXPECT_EQ(e.state, Listing::Entry::State::read); }) },
        { "ls.json", "/results/entries/0/state", Json(nullptr),
          firstEntry([](const Listing::Entry &e) { EXPECT_FALSE(e.state); }) },
        { "ls.json", "/results/entries/0/state", Remove {},
          firstEntry([](const Listing::Entry &e) { EXPECT_FALSE(e.state); }) },
        { "ls.json", "/results/entries/0/name/lossy", Remove {},
          firstEntry([](const Listing::Entry &e) { EXPECT_FALSE(e.name.lossy); }) },
        { "findings.json", "/results/findings/0/kind", Json("symlink"),
          firstFinding([](const Finding &f) { EXPECT_EQ(f.kind, Finding::Kind::other); }) },
        { "findings.json", "/results/findings/0/cleanup/kind", Json("trash"),
          firstFinding([](const Finding &f) { EXPECT_EQ(f.cleanup.kind, Finding::Cleanup::Kind::other); }) },
        { "findings.json", "/results/findings/0/excluded", Json(nullptr),
          firstFinding([](const Finding &f) { EXPECT_FALSE(f.excluded); }) },
        { "findings.json", "/results/findings/0/tool", Json(nullptr),
          firstFinding([](const Finding &f) { EXPECT_FALSE(f.tool); }) },
        { "findings.json", "/results/findings/0/regenerates", Remove {},
          firstFinding([](const Finding &f) { EXPECT_FALSE(f.regenerates); }) },
        { "findings.json", "/results/totals/excluded", Remove {},
          [](const Json &line) {
              // A missing excluded total becomes a zero Total, whereas a missing review total
              // makes the decode fail in the table above.
              EXPECT_EQ(results<FindingsResult>(line).totals.excluded, FindingsResult::Total {});
          } },
        { "empty-trash-list.json", "/results/trashes/0/items/0/kind", Json("alias"),
          [](const Json &line) {
              EXPECT_EQ(results<TrashListing>(line).trashes[0].items[0].kind, TrashListing::Trash::Item::Kind::other);
          } },
        { "empty-trash-list.json", "/results/trashes/0/items", Json(nullptr),
          [](const Json &line) {
              // Copied by value: a reference into the temporary result would dangle after this
              // line.
              const auto trash = results<TrashListing>(line).trashes[0];
              EXPECT_TRUE(trash.items.empty());
              // count is the engine's own number and not the length of items, so it stays 2 when
              // the list is null.
              EXPECT_EQ(trash.count, 2);
          } },
        { "empty-trash-list.json", "/results/trashes/0/items", Remove {},
          [](const Json &line) {
              EXPECT_TRUE(results<TrashListing>(line).trashes[0].items.empty());
          } },
        { "clean.json", "/results/items/2/outcome/reason", Json("in_use"),
          [](const Json &line) {
              const auto reason = results<CleanupResult>(line).items[2].outcome.reason;
              // A reason may be a plain string as well as an object. The string fills the first
              // field and the second stays unset.
              EXPECT_EQ(reason, (CleanupResult::Reason { "in_use", std::nullopt }));
          } },
        { "clean.json", "/results/items/2/outcome/reason", Json::parse(R"({"kind":"quarantined"})"),
          [](const Json &line) {
              EXPECT_EQ(results<CleanupResult>(line).skippedCount(), 2);
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.pointer);
        const Json line = mutated(c.fixture, c.pointer, c.change);
        // An ASSERT, because the check decodes the same line again and would otherwise throw
        // outside any expectation.
        ASSERT_NO_THROW(decodeAs(c.fixture, line));
        c.check(line);
    }
}

TEST(EngineRecordDecode, RawValueInitialisersAreStrict)
{
    EXPECT_EQ(accessStatusFromRaw("not_granted"), AccessStatus::notGranted);
    EXPECT_EQ(accessStatusFromRaw("Granted"), std::nullopt);
    EXPECT_EQ(safetyFromRaw("review"), Safety::review);
    EXPECT_EQ(safetyFromRaw("Safe"), std::nullopt);
    // The raw functions return nullopt for a word they don't know; the fallback is applied only
    // when a record is decoded. That is why "alias" gives nothing here but becomes other in the
    // table above.
    EXPECT_EQ(trashItemKindFromRaw("alias"), std::nullopt);
}

TEST(EngineRecordDecode, AbsentAndEmptyAreDifferentValues)
{
    const auto decodeBucket = [](const char *text) {
        return json::decodeText<Breakdown::Bucket>(text);
    };
    // The two texts differ only in the unlisted key, so equality has to tell a missing list from
    // an empty one.
    const auto absent = decodeBucket(R"({"bucket":"x","label":"X","allocated_bytes":1,"files":1})");
    const auto empty = decodeBucket(R"({"bucket":"x","label":"X","allocated_bytes":1,"files":1,"unlisted":[]})");
    EXPECT_NE(absent, empty);

    // trashed is pasted in just before the closing brace, so it must be empty or start with a
    // comma to keep the JSON valid.
    const auto item = [](const char *trashed) {
        return json::decodeText<TrashListing::Trash::Item>(
            std::string(R"({"path":{"display":"/t/a"},"kind":"file","allocated_bytes":1)") + trashed + "}");
    };
    EXPECT_EQ(item(""), item(""));
    // Two unset times are equal, but an unset time is not equal to a real one, even one just a
    // millisecond after the epoch.
    EXPECT_NE(item(""), item(R"(,"trashed_unix_ms":1)"));

    const auto report = json::decode<ScanReport>(engineLine("scan.json"));
    ScanReport slower = report;
    // One field moved by the smallest step must be enough to make the reports differ; comparing
    // only their scan ids would miss it.
    slower.elapsedMs += 1;
    EXPECT_NE(report, slower);
}
