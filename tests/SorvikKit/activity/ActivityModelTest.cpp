/*
 * Runs the activity model through visits to its page, using a fake system and virtual time. A
 * visit starts with startSampling: the worker first reads the shared files and drive health, then
 * the disk counters and processes, and the answers are applied on the main executor. Counters and
 * processes repeat every two seconds, files and health every thirty cycles. The rig's run drains
 * both executors in turn, and its advance moves time in small steps and drains after each. Tests
 * about ordering run one executor at a time instead, to stop between a read and its answer.
 */
#include "tests/SorvikKit/activity/ActivityRig.h"

#include "shared/core/SerialExecutor.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace sorvik::test {
namespace {

// The model takes the app's id from these scope names: the first gives app:org.gnome.Terminal,
// without the launcher prefix and the trailing number.
const std::string kTerminalScope = "app-gnome-org.gnome.Terminal-4242.scope";
const std::string kFirefoxScope = "app-flatpak-org.mozilla.firefox-77.scope";

// The other values describe a healthy drive, with 3 percent used and the spare far above its
// threshold, so the critical warning alone decides the status.
DriveHealth healthReport(std::uint8_t criticalWarning = 0)
{
    DriveHealth health;
    health.percentUsed = 3;
    health.availableSpare = 100;
    health.spareThreshold = 10;
    health.bytesWritten = 12'000'000'000'000;
    health.criticalWarning = criticalWarning;
    return health;
}

TEST(ActivityModel, SamplesOnlyWhileThePageIsShownAndReadsFilesAndHealthFirst)
{
    ActivityRig rig;
    rig.advance(60s);
    EXPECT_TRUE(rig.sampler->takeCalls().empty()) << "nothing is measured before the page asks";

    rig.model->startSampling();
    rig.run();
    // The order is part of the check. takeCalls also empties the record, so each later comparison
    // sees only the calls made since.
    EXPECT_EQ(rig.sampler->takeCalls(), (std::vector<std::string> { "boot", "health", "counters", "processes" }));
    EXPECT_TRUE(rig.model->healthRead());
    EXPECT_TRUE(rig.model->rates().rates.empty()) << "the first reading only sets the baseline";

    rig.advance(2s);
    EXPECT_EQ(rig.sampler->takeCalls(), (std::vector<std::string> { "counters", "processes" }));
    EXPECT_EQ(rig.model->rates().rates.size(), 1u);

    rig.model->stopSampling();
    rig.advance(60s);
    EXPECT_TRUE(rig.sampler->takeCalls().empty());
    EXPECT_EQ(rig.model->rates().rates.size(), 1u) << "values stay for the other pages";
}

TEST(ActivityModel, RatesComeFromConsecutiveCounterReadings)
{
    ActivityRig rig;
    rig.model->startSampling();
    rig.run();
    // Six seconds hold three ticks after the baseline reading, which gives three rates.
    rig.advance(6s);
    ASSERT_EQ(rig.model->rates().rates.size(), 3u);
    for (const auto &rate : rig.model->rates().rates) {
        // Rates are per second: the fake reads 4,000,000 bytes in each two-second gap, and
        // dividing by the gap gives 2,000,000.
        EXPECT_DOUBLE_EQ(rate.read, 2'000'000);
        EXPECT_DOUBLE_EQ(rate.written, 1'000'000);
    }
    ASSERT_TRUE(rig.model->live());
    EXPECT_EQ(rig.model->live()->date, rig.start + 6s);

    // A tick whose counters cannot be read keeps the rates and the reading, but the apps go on.
    rig.sampler->countersReadable = false;
    rig.sampler->running = { sessionProcess(10, "gnome-terminal-server", kTerminalScope) };
    // Three more ticks pass without counters, so there are still three rates, not six, and the
    // reading keeps its old date.
    rig.advance(6s);
    EXPECT_EQ(rig.model->rates().rates.size(), 3u);
    EXPECT_EQ(rig.model->live()->date, rig.start + 6s);
    EXPECT_EQ(rig.model->processCounts().at("app:org.gnome.Terminal"), 1);
}

TEST(ActivityModel, FilesAndHealthReloadAtEveryThirtiethCycleAndAtEveryVisit)
{
    ActivityRig rig;
    rig.model->startSampling();
    rig.run();
    EXPECT_EQ(rig.sampler->count("health"), 1);
    rig.advance(58s);
    // The first cycle runs at second 0 and counts as tick 1, so 58 seconds bring 29 more. The next
    // reload falls on the cycle at second 60.
    EXPECT_EQ(rig.model->ticks(), 30);
    EXPECT_EQ(rig.sampler->count("health"), 1);
    rig.advance(2s);
    EXPECT_EQ(rig.sampler->count("health"), 2) << "the thirtieth cycle reads again";
    EXPECT_EQ(rig.sampler->count("boot"), 1) << "the boot time is read once";

    // Leaving and coming back within the minute: a fresh visit reads at once and starts the rates and
    // the apps again, but keeps the last reading.
    const auto live = rig.model->live();
    rig.model->stopSampling();
    rig.advance(10s);
    rig.model->startSampling();
    // Checked before anything runs: startSampling itself clears the rates and the app table,
    // without waiting for a read.
    EXPECT_TRUE(rig.model->rates().rates.empty());
    EXPECT_TRUE(rig.model->now().isMeasuring());
    EXPECT_EQ(rig.model->live(), live);
    rig.run();
    EXPECT_EQ(rig.sampler->count("health"), 3);
    // The new visit counts its cycles from the beginning, so its next reload of files and health
    // is a full thirty cycles away.
    EXPECT_EQ(rig.model->ticks(), 1);
}

TEST(ActivityModel, ReadsAndSamplingRunOnTheWorkerAndAnswersAreAppliedOnTheMainThread)
{
    ActivityRig rig;
    rig.model->startSampling();
    // Only the main executor runs here, which leaves the read queued on the worker.
    rig.main.runUntilIdle();
    EXPECT_TRUE(rig.sampler->takeCalls().empty()) << "nothing was read on the main thread";
    EXPECT_FALSE(rig.model->healthRead());
    rig.worker.runUntilIdle();
    EXPECT_FALSE(rig.model->healthRead()) << "the answer waits for the main thread";
    rig.main.runUntilIdle();
    EXPECT_TRUE(rig.model->healthRead());

    // With a real worker thread, every call to the system happens off the test's own thread.
    ManualExecutor main;
    SerialExecutor worker("test-activity");
    ExecutorClock clock(main, rig.start);
    auto sampler = std::make_shared<FakeActivitySampler>();
    sampler->start = rig.start;
    MemorySettingsStore settings;
    SharedFilesReader reader(rig.files, SharedFilesReader::all(), main, worker);
    // Declared after everything it is given, so it is destroyed first. The reader is passed as a
    // pointer and must outlive the model.
    ActivityModel model(
        { .main = main, .worker = worker, .clock = clock, .sampler = sampler, .files = &reader, .defaults = settings });
    model.startSampling();
    // One pass over the processes gives no rate yet, so the table is still measuring when the
    // condition is met.
    ASSERT_TRUE(waitUntil(main, [&] { return model.now().isMeasuring() && sampler->count("processes") == 1; }));
    // The worker thread writes the set of threads under this mutex. The sampler's count takes the
    // same non-recursive mutex, so calling it from here on would deadlock.
    std::lock_guard lock(sampler->mutex);
    EXPECT_EQ(sampler->threads.size(), 1u);
    EXPECT_FALSE(sampler->threads.contains(std::this_thread::get_id()));
}

TEST(ActivityModel, AnAnswerThatArrivesAfterTheModelIsGoneIsDropped)
{
    ActivityRig rig;
    rig.model->startSampling();
    rig.main.runUntilIdle();
    // The model goes away while its first read is still queued on the worker.
    rig.model.reset();
    rig.run();
    rig.advance(10s);
    // The queued read still runs and asks for health once, but no cycle follows because its answer
    // finds no model.
    EXPECT_EQ(rig.sampler->count("health"), 1);
    EXPECT_EQ(rig.sampler->count("counters"), 0);
}

TEST(ActivityModel, AVisitThatStartsWhileAReadIsOutBeginsWhenItAnswers)
{
    ActivityRig rig;
    rig.model->startSampling();
    rig.main.runUntilIdle(); // the first read is out on the worker
    // Ends and restarts the visit while the first read is unanswered.
    rig.model->stopSampling();
    rig.model->startSampling();
    rig.main.runUntilIdle();
    // The reader's look at the files and the model's one read: never a second read of the model.
    EXPECT_EQ(rig.worker.queuedTasks(), 2u);
    rig.run();
    EXPECT_EQ(rig.sampler->count("health"), 2) << "the new visit reads the files and health again";
    // The answer to the abandoned visit's read starts no cycle of its own: only the new visit has
    // sampled, and it is at its first tick.
    EXPECT_EQ(rig.sampler->count("counters"), 1);
    EXPECT_EQ(rig.model->ticks(), 1);
}

TEST(ActivityModel, TheFourFilesComeFromTheContainerAndAMissingOneBecomesAbsent)
{
    ActivityRig rig;
    rig.writeMinutes(rig.start - 30s);
    // Pairs are days before today and written bytes, so this records yesterday and today.
    rig.writeDays({ { 1, 5'000'000'000 }, { 0, 1'000'000'000 } });
    rig.writeApps(
        { { rig.calendar.dayKey(rig.start), { { "app:org.mozilla.firefox", "firefox", "app", {}, {}, 1, 2 } } } });
    HourlyActivity hourly;
    // The hourly file is the one left intact further down. It must stay present while the other
    // three turn absent, as each file is judged on its own.
    hourly.hours = { { rig.calendar.hourKey(rig.start), 10, 20 } };
    ASSERT_FALSE(rig.files->write(hourly));

    rig.model->startSampling();
    rig.run();
    EXPECT_TRUE(rig.model->minutes());
    EXPECT_TRUE(rig.model->hourly());
    ASSERT_TRUE(rig.model->daily());
    EXPECT_EQ(rig.model->daily()->days.size(), 2u);
    EXPECT_EQ(rig.model->apps()->days.size(), 1u);

    // Gone, damaged or of a newer schema at the next reload: absent.
    std::filesystem::remove(rig.dir / "container" / SharedFiles::activityName);
    rig.dir.write("container/daily-activity.json", "{ not json");
    rig.dir.write("container/app-activity.json", R"({"schema": 2, "days": []})");
    // Sixty seconds reach the next reload of the files.
    rig.advance(60s);
    EXPECT_FALSE(rig.model->minutes());
    EXPECT_FALSE(rig.model->daily());
    EXPECT_FALSE(rig.model->apps());
    EXPECT_TRUE(rig.model->hourly());

    // A rig without a container has no files to read, but health does not depend on it and is
    // still read.
    ActivityRig without(false);
    without.model->startSampling();
    without.run();
    EXPECT_FALSE(without.model->minutes());
    EXPECT_TRUE(without.model->healthRead());
}

TEST(ActivityModel, MinutesAreRecentForThreeMinutesAndWhenWrittenAhead)
{
    ActivityRig rig;
    EXPECT_FALSE(rig.model->hasRecentMinutes(rig.start)) << "without the file";
    rig.writeMinutes(rig.start);
    rig.model->startSampling();
    rig.run();
    struct Case
    {
        std::chrono::seconds after;
        bool recent;
    };
    // The limit is inclusive: 180 seconds still counts and 181 does not. A negative offset asks
    // about a time before the file was written, as after a clock set back.
    for (const Case c : { Case { 180s, true }, Case { 181s, false }, Case { -60s, true } })
        EXPECT_EQ(rig.model->hasRecentMinutes(rig.start + c.after), c.recent) << c.after.count();
}

TEST(ActivityModel, AppGroupsOfADayTakeTheNewestEntryForThatDay)
{
    ActivityRig rig;
    const std::string today = rig.calendar.dayKey(rig.start);
    const AppActivity::Group older { "app:a", "Old", "app", {}, {}, 1, 1 };
    const AppActivity::Group newer { "app:a", "New", "app", {}, {}, 2, 2 };
    // Both entries carry the same day key, and the later one in the list wins outright instead of
    // being merged with the first.
    rig.writeApps({ { today, { older } }, { today, { newer } } });
    rig.model->startSampling();
    rig.run();
    EXPECT_EQ(rig.model->appGroups(rig.start), std::vector<AppActivity::Group> { newer });
    // A day without an entry gives an empty list.
    EXPECT_TRUE(rig.model->appGroups(rig.start + 24h).empty());
}

TEST(ActivityModel, CurrentDaysAddTheLiveBytesOfTheSameBoot)
{
    ActivityRig rig;
    DailyActivity daily;
    // The recorded boot time equals the one the sampler reports. Counters can only be compared
    // within one boot, since they start again at the next.
    daily.boot = rig.sampler->boot;
    // These are the totals the fake returns at the start time, so the first live reading adds no
    // bytes to the day.
    daily.last = DailyActivity::Counters { rig.start - 30s, 1'000'000'000, 2'000'000'000 };
    daily.days = { { rig.calendar.dayKey(rig.start), 100, 200 } };
    ASSERT_FALSE(rig.files->write(daily));
    rig.sampler->readRate = 0;
    rig.sampler->writeRate = 0;
    EXPECT_TRUE(rig.model->currentDays().empty()) << "nothing before the daily file is read";
    rig.model->startSampling();
    rig.run();
    // The live reading is the recorded one plus nothing: same bytes. Move the counters on by 1 MB.
    rig.sampler->writeRate = 500'000;
    // Two seconds at 500,000 bytes each put the live counter 1,000,000 above the recorded one, and
    // that difference is added to the 200 already stored for today.
    rig.advance(2s);
    const auto days = rig.model->currentDays();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].written, 200 + 1'000'000);
}

TEST(ActivityModel, HealthIsPublishedAsReadAndAReadWithoutAReportMakesItAbsent)
{
    ActivityRig rig;
    rig.sampler->health = healthReport(0x04);
    EXPECT_FALSE(rig.model->healthRead());
    rig.model->startSampling();
    rig.run();
    ASSERT_TRUE(rig.model->health());
    EXPECT_EQ(rig.model->health()->status().kind, DriveHealth::Status::Kind::needsAttention);

    rig.sampler->health.reset();
    // Health is read again only with the next reload, sixty seconds into the visit.
    rig.advance(60s);
    // An earlier report is not kept when a read brings none. healthRead stays true, which tells a
    // drive without a report from one not yet read.
    EXPECT_FALSE(rig.model->health());
    EXPECT_TRUE(rig.model->healthRead());
}

TEST(ActivityModel, TheLiveTableAndTheProcessCountsFollowTheProcesses)
{
    ActivityRig rig;
    // Two processes share the terminal's scope, so they fold into one row and a count of 2.
    rig.sampler->running = { sessionProcess(10, "gnome-terminal-server", kTerminalScope),
                             sessionProcess(11, "gnome-terminal-server", kTerminalScope),
                             sessionProcess(20, "firefox", kFirefoxScope) };
    rig.model->startSampling();
    rig.run();
    EXPECT_TRUE(rig.model->now().isMeasuring());
    // The second pass gives the first difference in written bytes, which ends the measuring state.
    rig.advance(2s);
    EXPECT_FALSE(rig.model->now().isMeasuring());
    const auto rows = rig.model->now().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, "app:org.gnome.Terminal") << "two processes write twice as much";
    // Each process grows by 200,000 bytes per pass, so the pair writes 400,000 in two seconds, or
    // 200,000 per second.
    EXPECT_DOUBLE_EQ(rows[0].written, 200'000.0);
    EXPECT_EQ(
        rig.model->processCounts(),
        (std::map<std::string, std::int64_t> { { "app:org.gnome.Terminal", 2 }, { "app:org.mozilla.firefox", 1 } }));
}

TEST(ActivityModel, TheChartRangeIsKeptInThePreferences)
{
    struct Case
    {
        std::optional<std::string> stored;
        ActivityRange shown;
    };
    // A missing, empty or unknown stored value falls back to the hour, and only a known name is
    // used.
    for (const Case &c : { Case { std::nullopt, ActivityRange::hour }, Case { "week", ActivityRange::week },
                           Case { "", ActivityRange::hour }, Case { "fortnight", ActivityRange::hour } }) {
        ActivityRig rig;
        if (c.stored)
            rig.settings.set(activityrange::defaultsKey, *c.stored);
        EXPECT_EQ(rig.model->range(), c.shown) << c.stored.value_or("(none)");
        EXPECT_EQ(rig.settings.string(activityrange::defaultsKey), c.stored) << "reading never rewrites";
    }
    ActivityRig rig;
    int changes = 0;
    QObject::connect(rig.model.get(), &ActivityModel::rangeChanged, [&] { ++changes; });
    // Setting the range stores its name at once and signals the change a single time.
    rig.model->setRange(ActivityRange::month);
    EXPECT_EQ(rig.settings.string(activityrange::defaultsKey), "month");
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace sorvik::test
