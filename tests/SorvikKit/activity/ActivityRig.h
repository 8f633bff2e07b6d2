#pragma once
// The activity model on two manual executors (the main thread and the worker), a clock that follows the
// main executor's virtual time, a fake system and a temporary shared container: for the model's tests
// and the activity page's.

#include "SorvikKit/activity/ActivityModel.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/ExecutorClock.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sorvik::test {

// Disk counters that grow at set rates, processes whose written bytes grow at every pass, and a health
// report the test sets. Records what was asked, in order, and on which threads.
struct FakeActivitySampler final : ActivitySampler
{
    SystemTime start;
    double readRate = 2'000'000;
    double writeRate = 1'000'000;
    bool countersReadable = true;
    std::vector<ProcessSample> running;
    std::uint64_t writesPerPass = 200'000;
    std::optional<SystemTime> boot = SystemTime(std::chrono::seconds(1'700'000'000));
    std::optional<DriveHealth> health;

    std::optional<CounterSample> diskCounters(SystemTime at) override
    {
        note("counters");
        if (!countersReadable)
            return std::nullopt;
        const double seconds = std::chrono::duration<double>(at - start).count();
        return CounterSample { at, static_cast<std::uint64_t>(1e9 + seconds * readRate),
                               static_cast<std::uint64_t>(2e9 + seconds * writeRate), std::nullopt };
    }
    std::vector<ProcessSample> processes() override
    {
        note("processes");
        std::lock_guard lock(mutex);
        for (auto &process : running)
            process.writtenBytes += writesPerPass;
        return running;
    }
    std::optional<SystemTime> bootTime() override
    {
        note("boot");
        return boot;
    }
    std::optional<DriveHealth> driveHealth() override
    {
        note("health");
        std::lock_guard lock(mutex);
        return health;
    }

    long count(const std::string &call)
    {
        std::lock_guard lock(mutex);
        return std::count(calls.begin(), calls.end(), call);
    }
    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::set<std::thread::id> threads;

private:
    void note(const std::string &call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
        threads.insert(std::this_thread::get_id());
    }
};

// A process of the user's session: its cgroup names the app it belongs to.
inline ProcessSample sessionProcess(std::int32_t pid, const std::string &name, const std::string &scope)
{
    ProcessSample p;
    p.pid = pid;
    p.startTime = 1000 + std::uint64_t(pid);
    p.path = "/usr/bin/" + name;
    p.name = name;
    p.parentPID = 1;
    p.responsiblePID = pid;
    p.cgroup = "/user.slice/user-1000.slice/user@1000.service/app.slice/" + scope;
    return p;
}

struct ActivityRig
{
    // Thursday 2026-03-05, 14:30 in Berlin.
    static SystemTime startTime(const ActivityCalendar &calendar)
    {
        return *calendar.date(2026, 3, 5) + std::chrono::hours(14) + std::chrono::minutes(30);
    }

    explicit ActivityRig(bool withContainer = true)
        : sampler(std::make_shared<FakeActivitySampler>())
        , files(withContainer ? std::optional<SharedFiles>(SharedFiles { dir / "container" }) : std::nullopt)
        , reader(files, SharedFilesReader::all(), main, worker)
    {
        sampler->start = start;
        model = std::make_unique<ActivityModel>(ActivityModel::Parts {
            .main = main,
            .worker = worker,
            .clock = clock,
            .sampler = sampler,
            .files = &reader,
            .defaults = settings,
            .calendar = calendar,
        });
    }

    // Runs both executors until neither has anything left to do.
    void run()
    {
        while (main.runUntilIdle() + worker.runUntilIdle() > 0) { }
    }
    // Moves time on, firing the model's timers and running the reads they start.
    void advance(std::chrono::milliseconds by)
    {
        const auto step = std::chrono::milliseconds(500);
        for (auto done = std::chrono::milliseconds(0); done < by; done += step) {
            main.advance(std::min(step, by - done));
            run();
        }
    }
    SystemTime now() const { return clock.now(); }

    // Per-minute totals of the last hour, written at updatedAt.
    void writeMinutes(SystemTime updatedAt, std::uint64_t perMinute = 6'000'000)
    {
        DiskActivity minutes;
        minutes.updatedAt = updatedAt;
        minutes.lastMinute = std::chrono::floor<std::chrono::minutes>(updatedAt);
        minutes.read.assign(60, perMinute);
        minutes.written.assign(60, perMinute / 2);
        ASSERT_FALSE(files->write(minutes));
    }
    // Daily totals: (days before today, written bytes), today being 0.
    void writeDays(const std::vector<std::pair<int, std::uint64_t>> &days)
    {
        DailyActivity daily;
        daily.updatedAt = now();
        for (const auto &[before, written] : days)
            daily.days.push_back({ calendar.dayKey(*calendar.addingDays(now(), -before)), written / 2, written });
        std::sort(daily.days.begin(), daily.days.end(), [](const auto &a, const auto &b) { return a.day < b.day; });
        ASSERT_FALSE(files->write(daily));
    }
    void writeApps(const std::vector<AppActivity::Day> &days)
    {
        AppActivity apps;
        apps.updatedAt = now();
        apps.days = days;
        ASSERT_FALSE(files->write(apps));
    }

    ActivityCalendar calendar { "Europe/Berlin", "en_US" };
    SystemTime start = startTime(calendar);
    ManualExecutor main;
    ManualExecutor worker;
    ExecutorClock clock { main, start };
    MemorySettingsStore settings;
    TempDir dir;
    std::shared_ptr<FakeActivitySampler> sampler;
    std::optional<SharedFiles> files;
    // The program's reader of the container, on the model's worker.
    SharedFilesReader reader;
    std::unique_ptr<ActivityModel> model;
};

} // namespace sorvik::test
