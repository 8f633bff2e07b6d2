/*
 * Checks the store that keeps small JSON records in one folder: how the folder is chosen, how
 * records are written and read back, and what becomes of files that are damaged, newer, oversized
 * or no regular file. A write returns an empty optional on success and an error otherwise; a read
 * returns an empty optional when there is no usable record. Damaged text is renamed to
 * "<name>.damaged" with one log line, whereas a file of another schema stays in place silently.
 * The log sink is shared by the whole process, so a test that sets one has to clear it again.
 */
#include "shared/files/SharedFiles.h"

#include "shared/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sys/stat.h>
#include <thread>

using namespace sorvik;
using namespace std::chrono;

namespace {

// Stands in for the process environment, so that the tests neither read nor change the real one. A
// name that is not in the map gives nullopt, which differs from a name present with an empty
// value.
AppGroup::Environment envOf(std::map<std::string, std::string> values)
{
    // Captured by value: the returned function is called after the parameter is gone.
    return [values](const std::string &name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    };
}

WidgetSummary sampleSummary()
{
    WidgetSummary s;
    s.scannedAt = system_clock::time_point(milliseconds(1'700'000'000'500));
    s.volumeName = "Computer";
    s.totalBytes = 500;
    s.usedBytes = 300;
    s.freeBytes = 200;
    s.hiddenBytes = 10;
    s.categories = { { "apps", "Applications", 200 }, { "docs", "Documents", 90 } };
    s.safeBytes = 5;
    s.safeCount = 2;
    return s;
}

// Captures the lines written through the log facade while alive.
struct LogCapture
{
    std::vector<std::string> lines;
    // The sink keeps a pointer to this object, so a capture must not be copied or moved. Each line
    // arrives as a view and is stored as a string of its own.
    LogCapture()
    {
        Log::setSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    // Clears the sink instead of restoring an earlier one, so captures cannot be nested: the end
    // of the inner one would also silence the outer.
    ~LogCapture() { Log::setSink({}); }
};

// Keeps just the permission bits, without the file type. The struct starts zeroed, so a missing
// path gives 0, which matches neither of the modes the tests expect.
mode_t modeOf(const std::filesystem::path &path)
{
    struct stat info = {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

} // namespace

// The prefix is exactly ten characters followed by a dot, with no lower-case letter. QT7XM2KP4N
// has ten and passes; with nine or eleven the dot stands in the wrong place, and text before the
// prefix is refused as well.
TEST(AppGroup, AcceptsOnlyTeamPrefixedIdentifiers)
{
    const std::pair<std::optional<std::string>, bool> cases[] = {
        { "QT7XM2KP4N.com.qetra.DiskSorvik", true },
        { "com.qetra.DiskSorvik", false },
        { "qT7XM2KP4N.com.qetra.DiskSorvik", false }, // lower-case letter in the prefix
        { "QT7XM2KP4.com.qetra.DiskSorvik", false }, // dot after nine characters
        { "QT7XM2KP4NX.com.qetra.DiskSorvik", false }, // dot after eleven characters
        { "x QT7XM2KP4N.com", false }, // prefix not at the start
        { std::nullopt, false },
    };
    for (const auto &[value, accepted] : cases)
        EXPECT_EQ(AppGroup::identifier(value).has_value(), accepted) << value.value_or("(none)");
}

TEST(AppGroup, ContainerFollowsOverrideThenStateHomeThenHome)
{
    const std::string group = "QT7XM2KP4N.com.qetra.DiskSorvik";
    struct Case
    {
        std::map<std::string, std::string> env;
        std::optional<std::string> expected;
    };
    // The override is taken as it is, while the other two get a folder name appended, which is the
    // group without its team prefix. An empty override counts as unset, so /s is used. A relative
    // XDG_STATE_HOME is passed over in favour of HOME, giving /h/.local/state. With no variable
    // set there is no container.
    const Case cases[] = {
        { { { "SORVIK_GROUP_CONTAINER", "/tmp/c" }, { "XDG_STATE_HOME", "/s" }, { "HOME", "/h" } }, "/tmp/c" },
        { { { "SORVIK_GROUP_CONTAINER", "" }, { "XDG_STATE_HOME", "/s" }, { "HOME", "/h" } },
          "/s/com.qetra.DiskSorvik" },
        { { { "XDG_STATE_HOME", "relative" }, { "HOME", "/h" } }, "/h/.local/state/com.qetra.DiskSorvik" },
        { { { "HOME", "/h" } }, "/h/.local/state/com.qetra.DiskSorvik" },
        { {}, std::nullopt },
    };
    for (const auto &c : cases) {
        const auto path = AppGroup::containerPath(group, envOf(c.env));
        EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected);
    }
    // The helper's build information carries no group: no container whatever the environment says.
    EXPECT_FALSE(SharedFiles::current(std::nullopt, envOf({ { "SORVIK_GROUP_CONTAINER", "/tmp/c" } })));
    // HOME alone would be enough for a path, so the refusal comes from the identifier, which lacks
    // the team prefix.
    EXPECT_FALSE(SharedFiles::current("com.qetra.DiskSorvik", envOf({ { "HOME", "/h" } })));
}

TEST(SharedFiles, ReadersGiveOnlyCurrentSchemaRecords)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    // SCHEMA is a placeholder, so this text is no JSON until withSchema() has put a number in its
    // place.
    const std::string complete =
        R"({"schema":SCHEMA,"scannedAt":1.5,"volumeName":"V","totalBytes":3,"usedBytes":2,"freeBytes":1,)"
        R"("hiddenBytes":0,"categories":[],"safeBytes":0,"safeCount":0})";
    // Works on a copy, which leaves the template ready for the next case; 6 is the length of the
    // word SCHEMA.
    const auto withSchema = [&](const std::string &schema) {
        std::string text = complete;
        text.replace(text.find("SCHEMA"), 6, schema);
        return text;
    };
    struct Case
    {
        std::optional<std::string> text; // none: no file
        bool reads;
        bool movedAside;
    };
    // Only schema 1 is read. The numbers 0, 2 and -1 make a file unreadable but not damaged, so it
    // keeps its name and nothing is logged. Damaged means text that does not parse, an empty file,
    // an object without a schema, or one that claims schema 1 and lacks required keys.
    const Case cases[] = {
        { std::nullopt, false, false },
        { withSchema("1"), true, false },
        { withSchema("0"), false, false },
        { withSchema("2"), false, false },
        { withSchema("-1"), false, false },
        { R"({"schema":2,"whatever":"a newer shape"})", false, false }, // a newer build's file stays
        { "not json", false, true },
        { "", false, true },
        { R"({"volumeName":"V"})", false, true }, // no schema
        { R"({"schema":1,"volumeName":"V","totalBytes":3})", false, true }, // current schema, keys missing
    };
    for (const auto &c : cases) {
        const auto path = dir.path() / "summary.json";
        // The cases share one folder, so both the file and its moved-aside copy have to go first,
        // or the result of the previous case would be counted for this one.
        std::filesystem::remove(path);
        std::filesystem::remove(dir.path() / "summary.json.damaged");
        if (c.text)
            dir.write("summary.json", *c.text);
        // Made anew in each round, so the line counts below start from zero.
        LogCapture log;
        const auto summary = files.readSummary();
        const std::string label = c.text.value_or("(missing)");
        EXPECT_EQ(summary.has_value(), c.reads) << label;
        EXPECT_EQ(std::filesystem::exists(dir.path() / "summary.json.damaged"), c.movedAside) << label;
        EXPECT_EQ(log.lines.size(), c.movedAside ? 1u : 0u) << label;
        if (c.movedAside) {
            EXPECT_FALSE(std::filesystem::exists(path)) << label;
            EXPECT_EQ(test::readFile(dir.path() / "summary.json.damaged"), *c.text) << label;
            // Moved once: the next read finds no file and logs nothing.
            EXPECT_FALSE(files.readSummary());
            EXPECT_EQ(log.lines.size(), 1u) << label;
        } else if (c.text) {
            EXPECT_EQ(test::readFile(path), *c.text) << label;
        }
    }
}

// What another program put in place of a shared file holds neither the monitor nor the app: a pipe or a
// link to a device is no record, and reading it returns at once.
TEST(SharedFiles, APipeOrALinkInAFilesPlaceIsNoRecord)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    const auto activity = dir.path() / std::string(SharedFiles::activityName);
    // No one opens this pipe for writing, so an ordinary blocking open would wait without end. A
    // reader that got this wrong would show up as a test that hangs, not as a failed expectation.
    ASSERT_EQ(::mkfifo(activity.c_str(), 0600), 0);
    EXPECT_FALSE(files.readActivity());
    std::filesystem::remove(activity);

    // The link leads to an endless run of zero bytes: reading up to the end of the file would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", activity);
    EXPECT_FALSE(files.readActivity());
}

TEST(SharedFiles, PlainWriteCreatesPrivateFolderAndRoundTrips)
{
    test::TempDir dir;
    // Neither of the two folder levels exists yet. Reading must cope with that and give nothing,
    // and the first write has to create them.
    const SharedFiles files { dir.path() / "state" / "com.qetra.DiskSorvik" };
    EXPECT_FALSE(files.readSummary());
    EXPECT_FALSE(files.summaryModifiedAt());

    const auto summary = sampleSummary();
    ASSERT_FALSE(files.write(summary));
    EXPECT_EQ(modeOf(files.directory), 0700u);
    EXPECT_EQ(modeOf(files.directory / "summary.json"), 0600u);
    EXPECT_EQ(files.readSummary(), summary);
    EXPECT_TRUE(files.summaryModifiedAt());

    // Compact, keys in field order, the date keeping its fraction.
    const auto text = test::readFile(files.directory / "summary.json");
    // rfind with position 0 can match only at the very start, so this is a test for a prefix. The
    // 1'700'000'000'500 ms of the sample come out as 1700000000.5 seconds.
    EXPECT_EQ(text.rfind(R"({"schema":1,"scannedAt":1700000000.5,"volumeName":"Computer",)", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The sample leaves this list unset, and an unset list is omitted from the text rather than
    // written as null.
    EXPECT_EQ(text.find("cleanCategories"), std::string::npos);
    EXPECT_EQ(text.find("trash"), std::string::npos);

    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.directory), {}), 1);
}

TEST(SharedFiles, PlainWritersReplaceNewerFiles)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    // Schema 7 does not hold a plain write back; refusing to replace a newer file is left to
    // writeGuarded().
    dir.write("summary.json", R"({"schema":7})");
    EXPECT_FALSE(files.write(sampleSummary()));
    EXPECT_EQ(files.readSummary(), sampleSummary());
}

TEST(SharedFiles, GuardedWriteRefusesOnlyNewerSchemas)
{
    // An ordered object keeps its keys as inserted, so the file can be compared with dump()
    // character by character.
    const nlohmann::ordered_json record { { "schema", 1 }, { "days", nlohmann::ordered_json::array() } };
    struct Case
    {
        std::optional<std::string> existing;
        std::optional<std::int64_t> refusedSchema;
    };
    // A write is refused only when the existing schema is a whole number above the record's own 1,
    // as with 2 and 3. Lower numbers, a missing schema, the text "2", damaged content and a
    // missing file do not stand in the way and are replaced.
    const Case cases[] = {
        { std::nullopt, std::nullopt },      { R"({"schema":3})", 3 },
        { R"({"schema":2,"days":[1]})", 2 }, { R"({"schema":1})", std::nullopt },
        { R"({"schema":0})", std::nullopt }, { R"({"schema":-4})", std::nullopt },
        { R"({})", std::nullopt },           { R"({"schema":"2"})", std::nullopt },
        { "not json", std::nullopt },
    };
    for (const auto &c : cases) {
        test::TempDir dir;
        const SharedFiles files { dir.path() };
        if (c.existing)
            dir.write(SharedFiles::dailyActivityName, *c.existing);
        const auto result = files.writeGuarded(SharedFiles::dailyActivityName, record);
        const auto text = test::readFile(dir.path() / SharedFiles::dailyActivityName);
        const std::string label = c.existing.value_or("(missing)");
        if (c.refusedSchema) {
            ASSERT_TRUE(result) << label;
            // The error names the file and the schema found there. std::get throws if the write
            // failed for some other reason, which fails the test too.
            EXPECT_EQ(std::get<SharedFiles::NewerFileError>(*result),
                      (SharedFiles::NewerFileError { "daily-activity.json", *c.refusedSchema }));
            EXPECT_EQ(text, *c.existing);
        } else {
            EXPECT_FALSE(result) << label;
            EXPECT_EQ(text, record.dump()) << label;
        }
    }
}

TEST(SharedFiles, FailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    ASSERT_FALSE(files.write(sampleSummary()));
    const auto before = test::readFile(dir.path() / "summary.json");

    auto broken = sampleSummary();
    broken.volumeName = "\xff\xfe"; // not UTF-8: the encoder refuses it
    const auto result = files.write(broken);
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<SharedFiles::FileError>(*result));
    EXPECT_EQ(test::readFile(dir.path() / "summary.json"), before);

    // The folder's place is taken by a file: nothing can be written and nothing is.
    test::TempDir other;
    other.write("blocked", "x");
    // The store's folder is an ordinary file here, so no file can be created beneath it.
    const SharedFiles blocked { other.path() / "blocked" };
    EXPECT_TRUE(blocked.write(MonitorState { 1, true, system_clock::time_point(seconds(5)) }));
    EXPECT_EQ(test::readFile(other.path() / "blocked"), "x");
}

// A writer puts a good file in place while a reader moves the damaged one aside: only the damaged file
// may ever end up as "<name>.damaged", never the good one written between the reader's look and its move.
TEST(SharedFiles, MovingADamagedFileAsideNeverTakesAGoodOneWrittenMeanwhile)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    const auto path = dir.path() / SharedFiles::monitorName;
    auto aside = path;
    // += extends the file name itself, whereas / would have made a child of that path.
    aside += ".damaged";
    std::atomic<bool> done { false };
    std::thread writer([&] {
        while (!done)
            files.write(MonitorState { 1, true, system_clock::time_point(seconds(5)) });
    });
    // Mismatches are counted and checked after the join. A fatal assertion inside the loop would
    // leave the function while the writer still runs, and destroying a thread that has not been
    // joined ends the whole program.
    int goodOnesMovedAside = 0;
    // Swallows the line logged for each damaged file, of which there can be thousands.
    Log::setSink([](LogLevel, std::string_view) {});
    for (int round = 0; round < 3000; ++round) {
        // The bad text is written under another name and then renamed over the target. A rename
        // replaces the file in one step, so the reader meets either the whole planted text or a
        // whole good record, and no half-written file can blur the result.
        const auto planted = dir.write("planted", "not json");
        std::filesystem::rename(planted, path);
        files.readMonitorState();
        if (std::filesystem::exists(aside) && test::readFile(aside) != "not json")
            ++goodOnesMovedAside;
        // Cleared in each round, so that what is found next time comes from that round's read.
        std::filesystem::remove(aside);
    }
    Log::setSink({});
    // Has to be set before the join, or the writer would loop on and the join would not return.
    done = true;
    writer.join();
    EXPECT_EQ(goodOnesMovedAside, 0);
    EXPECT_TRUE(files.readMonitorState()); // the writer's last file is in place
}

TEST(SharedFiles, HistoryFileNeverHoldsPoints)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    UsageHistory history;
    history.writtenAt = system_clock::time_point(milliseconds(1'700'000'000'250));
    history.volume = { "Computer", "u-1", 100, 60, 40 };
    history.changes = { { ChangePeriod::day, 1, true, 50, 10, 0.2, std::nullopt } };
    history.points = std::vector<UsageHistory::Point> { { 1, 2 } };
    // The points are dropped on the way to the file, from a copy, as the next expectations show:
    // the caller keeps its points and the text has none.
    ASSERT_FALSE(files.write(history));
    EXPECT_TRUE(history.points); // the caller's record is untouched
    EXPECT_EQ(test::readFile(dir.path() / "history.json").find("points"), std::string::npos);
    EXPECT_EQ(files.readHistory(), history.withoutPoints());

    // A file that does carry points is still read with them.
    dir.write("history.json",
              R"({"schema":1,"writtenAt":2,"volume":{"name":"n","uuid":"u","totalBytes":1,"usedBytes":1,)"
              R"("freeBytes":0},"changes":[],"points":[{"atUnixMs":5,"usedBytes":6}]})");
    ASSERT_TRUE(files.readHistory());
    EXPECT_EQ(files.readHistory()->points, (std::vector<UsageHistory::Point> { { 5, 6 } }));
}

TEST(SharedFiles, MonitorStateAndActivityRoundTrip)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    const MonitorState state { 1, false, system_clock::time_point(milliseconds(1'700'000'123'456)) };
    ASSERT_FALSE(files.write(state));
    EXPECT_EQ(files.readMonitorState(), state);

    DiskActivity activity;
    activity.updatedAt = system_clock::time_point(milliseconds(1'700'000'000'750));
    // Whole minutes: 28'333'333 of them are 1'699'999'980 seconds, so updatedAt lies 20.75 seconds
    // later, within the same minute.
    activity.lastMinute = system_clock::time_point(minutes(28'333'333));
    activity.read = { 1, 2 };
    activity.written = { 3, 4 };
    // An entry without a value is written as null and read back as no value, which keeps a gap
    // distinct from a figure of 0.
    activity.used = std::vector<std::optional<std::uint64_t>> { std::nullopt, 9 };
    ASSERT_FALSE(files.write(activity));
    EXPECT_EQ(files.readActivity(), activity);
    EXPECT_NE(test::readFile(dir.path() / "activity.json").find(R"("used":[null,9])"), std::string::npos);
}

// A damaged file can hold figures no disk can reach in their period ("9.22 EB today"): those days
// are dropped when read, once logged, and the other days stay.
TEST(SharedFiles, DaysBeyondWhatADiskCanDoAreDropped)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    // The largest signed 64-bit number, 2^63 - 1. It parses as a valid integer, so a day that
    // holds it is dropped for its size and not because decoding fails.
    const std::string huge = "9223372036854775807";
    // One impossible figure is enough to drop a day: the 15th goes although its read figure is
    // just 5. The 16th stays with 4 TB read, which is a lot but possible in a day.
    dir.write("daily-activity.json",
              R"({"schema":1,"days":[{"day":"2026-12-14","read":1000,"written":2000},)"
              R"({"day":"2026-12-15","read":5,"written":)" +
                  huge +
                  R"(},)"
                  R"({"day":"2026-12-16","read":4000000000000,"written":52030000000}]})");
    dir.write("hourly-activity.json",
              R"({"schema":1,"hours":[{"hour":"2026-12-16-09","read":)" + huge +
                  R"(,"written":1},)"
                  R"({"hour":"2026-12-16-10","read":7,"written":8}]})");
    // Both groups of the 15th carry the huge figure, and together they exceed the signed 64-bit
    // range. The day goes as a whole, not group by group.
    dir.write(
        "app-activity.json",
        R"({"schema":1,"days":[{"day":"2026-12-15","groups":[)"
        R"({"id":"tool:a","name":"a","kind":"tool","read":1,"written":)" +
            huge +
            R"(},)"
            R"({"id":"tool:b","name":"b","kind":"tool","read":1,"written":)" +
            huge +
            R"(}]},)"
            R"({"day":"2026-12-16","groups":[{"id":"tool:bash","name":"bash","kind":"tool","read":3,"written":4}]}]})");
    LogCapture log;
    // The second pass reads the same unchanged files: the results must be the same and the log
    // must not grow.
    for (int pass = 0; pass < 2; ++pass) {
        const auto daily = files.readDailyActivity();
        ASSERT_TRUE(daily);
        EXPECT_EQ(daily->days,
                  (std::vector<DailyActivity::Day> { { "2026-12-14", 1000, 2000 },
                                                     { "2026-12-16", 4'000'000'000'000, 52'030'000'000 } }));
        const auto hourly = files.readHourlyActivity();
        ASSERT_TRUE(hourly);
        EXPECT_EQ(hourly->hours, (std::vector<HourlyActivity::Hour> { { "2026-12-16-10", 7, 8 } }));
        const auto apps = files.readAppActivity();
        ASSERT_TRUE(apps);
        ASSERT_EQ(apps->days.size(), 1u);
        EXPECT_EQ(apps->days[0].day, "2026-12-16");
    }
    // Once per file, however often it is read; the files themselves stay where they are.
    EXPECT_EQ(log.lines.size(), 3u);
    // A file with impossible days still counts as a sound record, unlike one that does not decode,
    // so it is not renamed.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "daily-activity.json.damaged"));
}

// An oversized summary (thousands of rows, names of thousands of characters) reaches no view whole:
// readers get what any view shows.
TEST(SharedFiles, SummaryIsBoundedWhenRead)
{
    test::TempDir dir;
    const SharedFiles files { dir.path() };
    const std::string longName(10'000, 'x');
    // Each é takes two bytes in UTF-8, which makes a limit in bytes and a limit in characters give
    // different results.
    const std::string longAccented = [] {
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += "é";
        return text;
    }();
    auto record = nlohmann::ordered_json::parse(
        R"({"schema":1,"scannedAt":1.5,"volumeName":"V","totalBytes":3,"usedBytes":2,"freeBytes":1,)"
        R"("hiddenBytes":0,"categories":[],"safeBytes":0,"safeCount":0,"cleanCategories":[]})");
    record["volumeName"] = longAccented;
    for (int i = 0; i < 2000; ++i) {
        record["categories"].push_back({ { "id", "c" + std::to_string(i) }, { "label", longName }, { "bytes", 1 } });
        record["cleanCategories"].push_back({ { "id", "k" + std::to_string(i) },
                                              { "label", longName },
                                              { "bytes", 1 },
                                              { "count", 5 },
                                              { "names", { longName, "b", "c", "d", "e" } },
                                              { "moreNames", 1 } });
    }
    dir.write("summary.json", record.dump());
    const auto summary = files.readSummary();
    ASSERT_TRUE(summary);
    // Of the 2000 rows in each list, 12 categories and 40 clean categories are kept. The limits
    // apply on reading, so the file itself may be of any length.
    EXPECT_EQ(summary->categories.size(), 12u);
    ASSERT_TRUE(summary->cleanCategories);
    EXPECT_EQ(summary->cleanCategories->size(), 40u);
    const auto &clean = summary->cleanCategories->front();
    EXPECT_EQ(clean.names.size(), 3u);
    // The file says 1 more name and lists five, of which three are kept: 1 + 2 = 3.
    EXPECT_EQ(clean.moreNames, 3); // the two names left out are counted
    // Texts over the limit keep 200 characters and gain an ellipsis, which makes 201 in all.
    const std::string cut = std::string(200, 'x') + "…";
    EXPECT_EQ(summary->categories.front().label, cut);
    EXPECT_EQ(clean.label, cut);
    EXPECT_EQ(clean.names.front(), cut);
    // Cut between characters, never inside one.
    std::string accented;
    for (int i = 0; i < 200; ++i)
        accented += "é";
    // The 200 accented letters fill 400 bytes, so the limit counts characters; 200 bytes would
    // have left just 100 of them.
    EXPECT_EQ(summary->volumeName, accented + "…");
    // The rows kept are taken from the front of the list, in file order.
    EXPECT_EQ(summary->categories.front().id, "c0");
}
