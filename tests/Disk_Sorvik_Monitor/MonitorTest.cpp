#include "tests/Disk_Sorvik_Monitor/MonitorFixture.h"

#include "shared/settings/FileSettingsStore.h"

#include <filesystem>
#include <sys/stat.h>
#include <tuple>

using namespace sorvik;
using namespace std::chrono_literals;

namespace {

class MonitorTest : public test::MonitorFixture
{
protected:
    std::vector<std::string> dayKeys()
    {
        std::vector<std::string> keys;
        for (const auto &day : files->readDailyActivity().value_or(DailyActivity {}).days)
            keys.push_back(day.day + " " + std::to_string(day.read));
        return keys;
    }
    std::vector<std::string> hourKeys()
    {
        std::vector<std::string> keys;
        for (const auto &hour : files->readHourlyActivity().value_or(HourlyActivity {}).hours)
            keys.push_back(hour.hour + " " + std::to_string(hour.read));
        return keys;
    }
    std::optional<bool> storedArmed(std::string_view key)
    {
        const auto value = defaults.value(key);
        const auto *data = value ? std::get_if<PropertyData>(&*value) : nullptr;
        if (!data)
            return std::nullopt;
        return LowSpacePolicy::decodedOrArmed(std::string(data->bytes.begin(), data->bytes.end())).isArmed;
    }
    // A monitor started at the fixture's time on preferences of the test's own, the startup disk as given.
    std::unique_ptr<Monitor> startOn(SettingsStore &preferences, VolumeCapacity startup)
    {
        clock = std::make_unique<test::ExecutorClock>(executor, startTime(calendar));
        sampler.start = clock->now();
        sampler.clock = clock.get();
        sampler.startup = std::move(startup);
        auto monitor = std::make_unique<Monitor>(
            Monitor::Parts { *clock, executor, sampler, preferences, notifier, *history, files, calendar });
        monitor->start();
        return monitor;
    }
};

ProcessSample ripgrep()
{
    ProcessSample rg;
    rg.pid = 4242;
    rg.startTime = 7;
    rg.path = "/home/ana/bin/rg";
    rg.name = "rg";
    rg.parentPID = 1;
    rg.responsiblePID = 4242;
    return rg;
}

} // namespace

TEST_F(MonitorTest, TicksWriteTheActivityFilesAndARestartContinuesThem)
{
    launch();
    // The first reading only sets the base: the day and hour files start, the minute series not yet.
    EXPECT_FALSE(files->readActivity());
    EXPECT_EQ(dayKeys(), (std::vector<std::string> { "2026-03-05 0" }));

    advance(60s);
    auto activity = files->readActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->read, (std::vector<std::uint64_t> { 60'000 }));
    EXPECT_EQ(activity->written, (std::vector<std::uint64_t> { 30'000 }));
    EXPECT_EQ(activity->used, (std::vector<std::optional<std::uint64_t>> { 500 }));
    EXPECT_EQ(hourKeys(), (std::vector<std::string> { "2026-03-05T14 60000" }));
    advance(60s);

    monitor.reset();
    advance(60s);
    launch();
    advance(60s);
    // The minute the monitor was away stays empty; the day and hour totals lose nothing of it.
    EXPECT_EQ(files->readActivity()->read, (std::vector<std::uint64_t> { 60'000, 60'000, 0, 60'000 }));
    EXPECT_EQ(dayKeys(), (std::vector<std::string> { "2026-03-05 240000" }));
    EXPECT_EQ(hourKeys(), (std::vector<std::string> { "2026-03-05T14 240000" }));
}

TEST_F(MonitorTest, DaysLaterThanTomorrowAreDroppedAsTheFilesAreRead)
{
    DailyActivity daily;
    AppActivity apps;
    // Launched on 2026-03-05.
    for (const char *day : { "2026-03-01", "2026-03-06", "2026-03-07", "9999-12-31", "2026-03-05x", "junk" }) {
        daily.days.push_back({ day, 1, 1 });
        apps.days.push_back({ day, {} });
    }
    ASSERT_FALSE(files->write(daily));
    ASSERT_FALSE(files->write(apps));
    launch();
    EXPECT_EQ(dayKeys(), (std::vector<std::string> { "2026-03-01 1", "2026-03-05 0", "2026-03-06 1" }));
    std::vector<std::string> appDays;
    for (const auto &day : files->readAppActivity().value_or(AppActivity {}).days)
        appDays.push_back(day.day);
    EXPECT_EQ(appDays, (std::vector<std::string> { "2026-03-01", "2026-03-06" }));
}

TEST_F(MonitorTest, MidnightAndHourCrossingsSplitTheTotals)
{
    struct Case
    {
        int hour;
        int minute;
        std::vector<std::string> days;
        std::vector<std::string> hours;
    };
    // Ticks at :30 of four minutes in a row; the bytes of a minute go to the bucket it ends in.
    const Case cases[] = {
        { 23, 58, { "2026-03-05 60000", "2026-03-06 120000" }, { "2026-03-05T23 60000", "2026-03-06T00 120000" } },
        { 14, 58, { "2026-03-05 180000" }, { "2026-03-05T14 60000", "2026-03-05T15 120000" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hour);
        test::TempDir container;
        files = SharedFiles { container.path() };
        clock.reset();
        launch(*calendar.date(2026, 3, 5) + std::chrono::hours(c.hour) + std::chrono::minutes(c.minute) + 30s);
        advance(180s);
        EXPECT_EQ(dayKeys(), c.days);
        EXPECT_EQ(hourKeys(), c.hours);
        EXPECT_EQ(files->readActivity()->read.size(), 3u);
        monitor.reset();
    }
}

TEST_F(MonitorTest, LowSpaceNoticeOnceBelowTenPercentAndAgainOnlyAfterTwelve)
{
    const auto freeShare = [this](std::uint64_t free) {
        sampler.startup = VolumeCapacity { "Data", 1000, free, std::nullopt };
        advance(60s);
        return desktop.posted.size();
    };
    sampler.startup = VolumeCapacity { "Data", 1000, 200, std::nullopt };
    launch();
    EXPECT_EQ(freeShare(90), 1u);
    EXPECT_EQ(desktop.posted[0].title, "Data is almost full");
    EXPECT_EQ(desktop.posted[0].tag, "low-space");
    EXPECT_EQ(desktop.posted[0].link, "disksorvik://overview");
    EXPECT_EQ(freeShare(90), 1u);
    EXPECT_EQ(freeShare(110), 1u);
    EXPECT_EQ(freeShare(100), 1u); // exactly a tenth is not low
    EXPECT_EQ(freeShare(90), 1u); // still disarmed
    EXPECT_EQ(storedArmed(Monitor::policyKey), false);

    // A restart while disarmed keeps quiet until the disk had twelve percent free again.
    launch();
    EXPECT_EQ(freeShare(50), 1u);
    EXPECT_EQ(freeShare(119), 1u);
    EXPECT_EQ(freeShare(120), 1u);
    EXPECT_EQ(storedArmed(Monitor::policyKey), true);
    EXPECT_EQ(freeShare(90), 2u);

    // A volume without a size changes nothing and is still saved.
    defaults.remove(Monitor::policyKey);
    sampler.startup = VolumeCapacity { "Data", 0, 0, std::nullopt };
    advance(60s);
    EXPECT_EQ(desktop.posted.size(), 2u);
    EXPECT_EQ(storedArmed(Monitor::policyKey), false);
}

TEST_F(MonitorTest, DamagedStoredStateCountsAsArmed)
{
    defaults.set(Monitor::policyKey, PropertyData { { '{', 'x' } });
    sampler.startup = VolumeCapacity { "Data", 1000, 50, std::nullopt };
    launch();
    EXPECT_EQ(desktop.posted.size(), 1u);
    EXPECT_EQ(storedArmed(Monitor::policyKey), false);
}

// The preferences file is replaced only when the stored state changes, not at every minute's tick.
TEST_F(MonitorTest, AnUnchangedLowSpaceStateIsNotWrittenAgain)
{
    FileSettingsStore preferences(dir / "config", "com.qetra.DiskSorvik.Monitor");
    const auto file = dir / "config" / "com.qetra.DiskSorvik.Monitor.json";
    // The file as it stands: a replaced one has another inode or modification time.
    const auto inode = [&] {
        struct stat info = {};
        using Stamp = std::tuple<ino_t, time_t, long>;
        return ::stat(file.c_str(), &info) == 0
            ? std::optional<Stamp>(Stamp { info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec })
            : std::nullopt;
    };
    const auto watching = startOn(preferences, VolumeCapacity { "Data", 1000, 200, std::nullopt });
    const auto first = inode();
    ASSERT_TRUE(first);
    advance(3min);
    EXPECT_EQ(inode(), first);
    // A change is stored at once.
    sampler.startup = VolumeCapacity { "Data", 1000, 50, std::nullopt };
    advance(1min);
    EXPECT_NE(inode(), first);
    EXPECT_EQ(desktop.posted.size(), 1u);
}

TEST_F(MonitorTest, SeparateHomeVolumeHasItsOwnStateAndNotice)
{
    sampler.home = VolumeCapacity { "Home", 1000, 50, std::nullopt };
    launch();
    ASSERT_EQ(desktop.posted.size(), 1u);
    EXPECT_EQ(desktop.posted[0].title, "Home is almost full");
    EXPECT_EQ(desktop.posted[0].tag, "low-space.home");
    EXPECT_EQ(storedArmed(Monitor::homePolicyKey), false);
    EXPECT_EQ(storedArmed(Monitor::policyKey), true);

    sampler.startup = VolumeCapacity { "Computer", 1000, 50, std::nullopt };
    advance(60s);
    ASSERT_EQ(desktop.posted.size(), 2u);
    EXPECT_EQ(desktop.posted[1].title, "Computer is almost full");
    EXPECT_EQ(desktop.posted[1].tag, "low-space");
}

TEST_F(MonitorTest, UnreadableReadingsSkipOnlyWhatTheyFeed)
{
    sampler.countersReadable = false;
    sampler.startup = VolumeCapacity { "Data", 1000, 50, std::nullopt };
    launch();
    advance(120s);
    // No counters: nothing recorded, but the low-space rule still runs.
    EXPECT_FALSE(files->readDailyActivity());
    EXPECT_EQ(desktop.posted.size(), 1u);

    sampler.countersReadable = true;
    sampler.boot.reset();
    advance(120s);
    // No boot time: the minute series goes on, the day and hour totals wait.
    EXPECT_TRUE(files->readActivity());
    EXPECT_FALSE(files->readDailyActivity());
}

TEST_F(MonitorTest, WriteFailuresAreLoggedEveryMinuteForActivityOnceForTheOthers)
{
    test::LogCapture log;
    std::filesystem::create_directories(files->directory / "activity.json");
    std::filesystem::create_directories(files->directory / "daily-activity.json");
    launch();
    advance(180s);
    EXPECT_EQ(log.count("Writing activity.json failed"), 3);
    EXPECT_EQ(log.count("Writing daily-activity.json failed"), 1);
    EXPECT_EQ(log.count("Writing hourly-activity.json failed"), 0);
}

TEST_F(MonitorTest, ProcessPassesFollowTheDiskAndWriteTheAppFileEveryFiveMinutes)
{
    sampler.running = { ripgrep() };
    launch();
    // The first pass writes the app file at once; it only sets each process's base.
    ASSERT_TRUE(files->readAppActivity());
    EXPECT_TRUE(files->readAppActivity()->days.empty());

    advance(20s);
    sampler.readRate = 10'000'000;
    advance(10s); // this pass sees the busy disk
    advance(4s);
    sampler.readRate = 1000;
    advance(60s);
    std::vector<long> gaps;
    for (std::size_t i = 1; i < sampler.passes.size(); ++i)
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::seconds>(sampler.passes[i] - sampler.passes[i - 1]).count());
    // Quiet every 10 s; every 2 s once busy and for 30 s after the last busy pass; then 10 s again.
    std::vector<long> expected = { 10, 10, 10 };
    expected.insert(expected.end(), 17, 2);
    expected.insert(expected.end(), { 10, 10, 10 });
    EXPECT_EQ(gaps, expected);

    // Passes at 294 and 304 s: only the second is five minutes after the first write.
    advance(std::chrono::duration_cast<std::chrono::milliseconds>(299s - (sampler.passes.back() - sampler.start)));
    EXPECT_TRUE(files->readAppActivity()->days.empty());
    advance(11s);
    const auto apps = files->readAppActivity();
    ASSERT_EQ(apps->days.size(), 1u);
    ASSERT_EQ(apps->days[0].groups.size(), 1u);
    EXPECT_EQ(apps->days[0].groups[0].id, "process:rg");
    EXPECT_GT(apps->days[0].groups[0].written, 0u);
}

// While no disk of the system moves, the passes leave the processes unread, for a minute at most;
// what a process did meanwhile is counted by the next read.
TEST_F(MonitorTest, QuietDisksLeaveTheProcessesUnreadAndLoseNoneOfTheirBytes)
{
    sampler.readRate = 0;
    sampler.running = { ripgrep() };
    launch();
    advance(55s);
    EXPECT_EQ(sampler.passes.size(), 1u);

    // A write queued for another disk reaches it: the pass at 60 s reads the processes.
    sampler.running[0].writtenBytes += 1'000'000;
    sampler.otherDisks += 2000;
    advance(5s);
    EXPECT_EQ(sampler.passes.size(), 2u);
    // Quiet again: read once a minute.
    advance(60s);
    EXPECT_EQ(sampler.passes.size(), 3u);

    advance(185s); // the app file is written again by the pass at 300 s
    EXPECT_EQ(sampler.passes.size(), 6u);
    const auto apps = files->readAppActivity();
    ASSERT_EQ(apps->days.size(), 1u);
    ASSERT_EQ(apps->days[0].groups.size(), 1u);
    // Each read also adds the fake's 4096 bytes.
    EXPECT_EQ(apps->days[0].groups[0].written, 1'000'000u + 5 * 4096u);
}

TEST_F(MonitorTest, WithoutContainerSamplingAndHistoryRunOnWithoutFiles)
{
    test::LogCapture log;
    const auto container = files->directory;
    files.reset();
    launch();
    ASSERT_TRUE(historySettled());
    advance(120s);
    EXPECT_EQ(engineRuns(), 1);
    EXPECT_FALSE(std::filesystem::exists(container));
    EXPECT_EQ(log.count("No shared container; sampling without writing activity.json"), 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(MonitorTest, WhatTheMonitorWritesReachesItsReaderWithoutBeingReadBack)
{
    reader = std::make_unique<SharedFilesReader>(files, SharedFilesReader::all(), executor, executor);
    launch();
    advance(60s); // the first reading only sets the base of the minute series
    // Nothing asked the reader to look at the files: what it holds was handed to it.
    ASSERT_TRUE(reader->hasRead());
    ASSERT_TRUE(files->readActivity());
    EXPECT_EQ(reader->snapshot().activity, files->readActivity());
    EXPECT_EQ(reader->snapshot().daily, files->readDailyActivity());
    EXPECT_EQ(reader->snapshot().hourly, files->readHourlyActivity());

    // Each minute's file follows.
    const auto first = reader->snapshot().activity;
    advance(60s);
    EXPECT_NE(reader->snapshot().activity, first);
    EXPECT_EQ(reader->snapshot().activity, files->readActivity());
}

// A low-space state that cannot be saved is logged, once while saving keeps failing.
TEST_F(MonitorTest, ALowSpaceStateThatCannotBeSavedIsLogged)
{
    test::LogCapture log;
    // A file where the preferences folder should be: nothing can be saved there, not even by root.
    dir.write("config", "not a folder");
    FileSettingsStore preferences(dir / "config", "com.qetra.DiskSorvik.Monitor");
    const auto watching = startOn(preferences, VolumeCapacity { "Data", 1000, 50, std::nullopt });
    EXPECT_EQ(desktop.posted.size(), 1u);
    EXPECT_EQ(log.count("Saving the low-space state failed"), 1);
    advance(3min);
    EXPECT_EQ(log.count("Saving the low-space state failed"), 1);
}
