#pragma once
// The app's one source of disk activity for the Disk activity page and its cards: the live read and
// write rates, the newest counter reading, the live table of apps using the disk with the processes of
// each group, the monitor's four activity files and the startup drive's health. It measures only while
// the page asks it to: a sample every two seconds, the files and the health at the first cycle of a
// visit and every thirtieth after. Every read runs on the worker, one at a time, the files through the
// program's one reader of the container; results are published on the main thread. Lives for the
// whole app, main thread only.

#include "SorvikKit/activity/ActivitySampler.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/ActivityRange.h"
#include "shared/activity/AppActivity.h"
#include "shared/activity/AppDiskUse.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/DiskActivity.h"
#include "shared/activity/HourlyActivity.h"
#include "shared/activity/LiveRates.h"
#include "shared/core/Clock.h"
#include "shared/core/Executor.h"
#include "shared/files/SharedFilesReader.h"
#include "shared/settings/SettingsStore.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class ActivityModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kInterval { 2 };
    // The files and the health are read again on every cycle whose count is a multiple of this.
    static constexpr std::int64_t kReloadEvery = 30;
    // The monitor counts as running while its minute file is at most this old.
    static constexpr std::chrono::seconds kRecentMinutes { 180 };

    struct Parts
    {
        Executor &main;
        // Runs the reads; the model never hands it a second one before the first has answered.
        Executor &worker;
        const Clock &clock;
        std::shared_ptr<ActivitySampler> sampler;
        // The program's reader of the shared container, on the same worker; none leaves the four files absent.
        SharedFilesReader *files = nullptr;
        // The app's preferences, where the chart's range is kept.
        SettingsStore &defaults;
        ActivityCalendar calendar {};
        Executor::Duration interval = kInterval;
    };

    explicit ActivityModel(Parts parts, QObject *parent = nullptr);
    ~ActivityModel() override;

    // The page came on screen: a new visit starts with empty rates and an empty live table, the files
    // and the health are read at once, then a sample every interval until stopSampling. A second
    // page that comes while one is shown starts a new visit too; sampling goes on until both left.
    void startSampling();
    void stopSampling();
    bool isSampling() const { return m_visitors > 0; }

    const LiveRates &rates() const { return m_rates; }
    const std::optional<CounterSample> &live() const { return m_live; }
    // The live table of apps using the disk (not a time).
    const AppDiskUse &now() const { return m_now; }
    const std::optional<DiskActivity> &minutes() const { return m_minutes; }
    const std::optional<HourlyActivity> &hourly() const { return m_hourly; }
    const std::optional<DailyActivity> &daily() const { return m_daily; }
    const std::optional<AppActivity> &apps() const { return m_apps; }
    const std::optional<DriveHealth> &health() const { return m_health; }
    // A health read has finished, whether or not it found a report.
    bool healthRead() const { return m_healthRead; }
    // Live processes per group id at the last sample.
    const std::map<std::string, std::int64_t> &processCounts() const { return m_processCounts; }
    const std::optional<SystemTime> &boot() const { return m_boot; }
    // Cycles since the visit started.
    std::int64_t ticks() const { return m_ticks; }

    // The minute file was written at most three minutes before date (or after it).
    bool hasRecentMinutes(SystemTime date) const;
    // The per-app totals of date's day; the newest entry for a day wins.
    std::vector<AppActivity::Group> appGroups(SystemTime date) const;
    // The daily totals with what the live reading adds that the monitor has not recorded yet.
    std::vector<DailyActivity::Day> currentDays() const;

    // The reads-and-writes chart's range: the hour until the user picks one; an unknown stored text
    // shows the hour and stays stored until then.
    ActivityRange range() const;
    void setRange(ActivityRange range);

    SystemTime currentTime() const { return m_parts.clock.now(); }
    const ActivityCalendar &calendar() const { return m_parts.calendar; }

signals:
    // rates, live, now and processCounts.
    void sampled();
    // The four files.
    void historyLoaded();
    // health and healthRead.
    void healthChanged();
    void rangeChanged();

private:
    struct Worker;
    struct Reloaded;
    struct Sampled;

    void runCycle();
    void reload();
    void reloaded(const Reloaded &result);
    void filesRead(const SharedSnapshot &files);
    void sample();
    void sampledOnWorker(Sampled result);
    // After a read has answered: true when the loop goes on with the current visit.
    bool continues(std::uint64_t visit);
    void sleep();

    Parts m_parts;
    std::shared_ptr<Worker> m_worker;
    // Answers from the worker reach the model through this; it is cleared when the model goes.
    std::shared_ptr<ActivityModel *> m_self;

    LiveRates m_rates;
    std::optional<CounterSample> m_live;
    AppDiskUse m_now;
    std::optional<DiskActivity> m_minutes;
    std::optional<HourlyActivity> m_hourly;
    std::optional<DailyActivity> m_daily;
    std::optional<AppActivity> m_apps;
    std::optional<DriveHealth> m_health;
    bool m_healthRead = false;
    std::map<std::string, std::int64_t> m_processCounts;
    std::optional<SystemTime> m_boot;
    std::int64_t m_ticks = 0;

    int m_visitors = 0;
    std::uint64_t m_visit = 0;
    // A read is out on the worker; the loop waits for its answer.
    bool m_busy = false;
    // A visit started while a read was out: its first cycle runs when the read answers.
    bool m_cycleWaiting = false;
    bool m_freshTable = true;
    std::optional<Executor::TimerId> m_timer;
    SharedFilesReader::Token m_filesToken = 0;
};

} // namespace sorvik
