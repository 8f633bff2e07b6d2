/*
 * Drives a loop that passes between two executors. runCycle posts a reload or a sample to the
 * worker, the answer is posted back to the main executor, and continues decides whether the loop
 * goes on; after a sample it sleeps until the next cycle. m_busy is set from the post to the
 * answer, which keeps reads from overlapping. Each read carries the number of the visit that
 * asked, so a late answer can be told from a current one. Posted work holds shared pointers to the
 * worker state and to m_self, so it can outlive the model.
 */
#include "SorvikKit/activity/ActivityModel.h"

#include "shared/activity/ProcessGroups.h"

namespace sorvik {

// What lives on the worker: the sampler with its per-process cache and the live table being recorded.
// Touched only by the one read the model has out at a time.
struct ActivityModel::Worker
{
    std::shared_ptr<ActivitySampler> sampler;
    AppDiskUse table;
    bool bootRead = false;
    std::optional<SystemTime> boot;

    Reloaded reload();
    Sampled sample(SystemTime at, bool freshTable);
};

struct ActivityModel::Reloaded
{
    std::uint64_t visit = 0;
    std::optional<SystemTime> boot;
    std::optional<DriveHealth> health;
};

struct ActivityModel::Sampled
{
    std::uint64_t visit = 0;
    std::optional<CounterSample> counters;
    AppDiskUse table;
    std::map<std::string, std::int64_t> counts;
};

ActivityModel::Reloaded ActivityModel::Worker::reload()
{
    Reloaded result;
    // Marked as read before the call, so the boot time is asked for once, even when the sampler
    // has none to give.
    if (!std::exchange(bootRead, true))
        boot = sampler->bootTime();
    result.boot = boot;
    result.health = sampler->driveHealth();
    return result;
}

ActivityModel::Sampled ActivityModel::Worker::sample(SystemTime at, bool freshTable)
{
    Sampled result;
    result.counters = sampler->diskCounters(at);
    const std::vector<ProcessSample> processes = sampler->processes();
    if (freshTable)
        table = AppDiskUse();
    table.record(processes, at);
    // The model gets a copy, because the worker goes on recording the next samples into its own
    // table.
    result.table = table;
    // Apps are counted under their group id: on this system that id already names the app by its
    // desktop-file id, so two processes of one app always share it.
    for (const auto &[pid, group] : ProcessGroups::assign(processes))
        ++result.counts[group.id];
    return result;
}

ActivityModel::ActivityModel(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_worker(std::make_shared<Worker>())
    , m_self(std::make_shared<ActivityModel *>(this))
{
    m_worker->sampler = m_parts.sampler;
    if (m_parts.files)
        m_filesToken = m_parts.files->subscribe(
            [this](const SharedSnapshot &files, const SharedFilesReader::Files &) { filesRead(files); });
}

ActivityModel::~ActivityModel()
{
    // This subscription captures the model itself, so it has to end here. Worker and timer
    // callbacks go through m_self instead and find it null.
    if (m_parts.files)
        m_parts.files->unsubscribe(m_filesToken);
    *m_self = nullptr;
    if (m_timer)
        m_parts.main.cancel(*m_timer);
}

void ActivityModel::startSampling()
{
    ++m_visitors;
    ++m_visit;
    // Zero is a multiple of kReloadEvery, so the first cycle of the visit is a reload.
    m_ticks = 0;
    m_rates = LiveRates();
    m_now = AppDiskUse();
    m_freshTable = true;
    Q_EMIT sampled();
    // A cycle still pending from the earlier visit would otherwise start a second loop beside the
    // new one.
    if (m_timer)
        m_parts.main.cancel(*std::exchange(m_timer, std::nullopt));
    runCycle();
}

void ActivityModel::stopSampling()
{
    // Goes on only when the last visitor leaves; a stop without a matching start does nothing. A
    // read already out is not called back: its answer ends the loop in continues.
    if (m_visitors == 0 || --m_visitors > 0)
        return;
    m_cycleWaiting = false;
    if (m_timer)
        m_parts.main.cancel(*std::exchange(m_timer, std::nullopt));
}

void ActivityModel::runCycle()
{
    m_timer.reset();
    if (!isSampling())
        return;
    // Happens when a visit starts while an earlier read is out. The cycle is put off, not dropped:
    // continues runs it when that read answers.
    if (m_busy) {
        m_cycleWaiting = true;
        return;
    }
    // Ticks 0, 30, 60 and so on reload first and then sample, and only the sample advances the
    // count.
    if (m_ticks % kReloadEvery == 0)
        reload();
    else
        sample();
}

void ActivityModel::reload()
{
    m_busy = true;
    // Posted first on the same worker, so the files are published before the health that follows.
    if (m_parts.files)
        m_parts.files->refresh();
    m_parts.worker.post([worker = m_worker, self = m_self, &main = m_parts.main, visit = m_visit] {
        Reloaded result = worker->reload();
        result.visit = visit;
        main.post([self, result = std::move(result)] {
            if (*self)
                (*self)->reloaded(result);
        });
    });
}

void ActivityModel::reloaded(const Reloaded &result)
{
    // Must be cleared before continues, which may call runCycle: with the flag still set, that
    // cycle would be put off again with no read left to wake it.
    m_busy = false;
    m_boot = result.boot;
    m_health = result.health;
    m_healthRead = true;
    Q_EMIT healthChanged();
    // The health is published for an older visit too, since it does not depend on one; only the
    // sample that follows does.
    if (continues(result.visit))
        sample();
}

void ActivityModel::filesRead(const SharedSnapshot &files)
{
    m_minutes = files.activity;
    m_hourly = files.hourly;
    m_daily = files.daily;
    m_apps = files.apps;
    Q_EMIT historyLoaded();
}

void ActivityModel::sample()
{
    m_busy = true;
    // Just the first sample of a visit asks the worker to empty its table; later ones add to it.
    const bool fresh = std::exchange(m_freshTable, false);
    // The visit and the time are taken here on the main thread, so they describe the moment of
    // asking and not of the answer.
    m_parts.worker.post(
        [worker = m_worker, self = m_self, &main = m_parts.main, visit = m_visit, at = currentTime(), fresh] {
            Sampled result = worker->sample(at, fresh);
            result.visit = visit;
            main.post([self, result = std::move(result)]() mutable {
                if (*self)
                    (*self)->sampledOnWorker(std::move(result));
            });
        });
}

void ActivityModel::sampledOnWorker(Sampled result)
{
    m_busy = false;
    // A sample of an earlier visit holds the table that visit recorded: the new visit starts empty.
    if (result.visit == m_visit) {
        // Without counters the rates and the last reading stay as they were, while the table and
        // the process counts still move on.
        if (result.counters) {
            m_rates.record(*result.counters);
            m_live = result.counters;
        }
        m_now = std::move(result.table);
        m_processCounts = std::move(result.counts);
        Q_EMIT sampled();
    }
    if (!continues(result.visit))
        return;
    ++m_ticks;
    sleep();
}

bool ActivityModel::continues(std::uint64_t visit)
{
    // The waiting cycle takes over the loop, so the caller gets false; going on as well would put
    // two reads out at once.
    if (std::exchange(m_cycleWaiting, false)) {
        runCycle();
        return false;
    }
    return isSampling() && visit == m_visit;
}

void ActivityModel::sleep()
{
    // The interval runs from the answer, so a slow read pushes the next cycle back instead of
    // piling up.
    m_timer = m_parts.main.postAfter(m_parts.interval, [self = m_self] {
        if (*self)
            (*self)->runCycle();
    });
}

bool ActivityModel::hasRecentMinutes(SystemTime date) const
{
    return m_minutes && date - m_minutes->updatedAt <= kRecentMinutes;
}

std::vector<AppActivity::Group> ActivityModel::appGroups(SystemTime date) const
{
    if (!m_apps)
        return {};
    const std::string key = DailyActivity::key(date, m_parts.calendar);
    // Searched from the back, so that the later of two entries for one day is found first.
    for (auto day = m_apps->days.rbegin(); day != m_apps->days.rend(); ++day)
        if (day->day == key)
            return day->groups;
    return {};
}

std::vector<DailyActivity::Day> ActivityModel::currentDays() const
{
    if (!m_daily)
        return {};
    return m_daily->liveDays(m_live, m_boot, m_parts.calendar);
}

ActivityRange ActivityModel::range() const
{
    return activityrange::read(m_parts.defaults);
}

void ActivityModel::setRange(ActivityRange range)
{
    // Stored before the signal, so a listener that calls range() reads the new choice.
    activityrange::write(range, m_parts.defaults);
    Q_EMIT rangeChanged();
}

} // namespace sorvik

#include "moc_ActivityModel.cpp"
