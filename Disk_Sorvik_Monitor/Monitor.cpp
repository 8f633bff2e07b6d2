#include "Disk_Sorvik_Monitor/Monitor.h"

#include "shared/activity/ProcessGroups.h"
#include "shared/history/UsageHistory.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvik {
namespace {

constexpr char kEngineFailed[] = "The engine's history call failed";
constexpr char kReadingFailed[] = "Reading the engine's history failed";

// An answer the engine gave with a status of its own (failed, another schema), as opposed to output
// that is not an answer at all.
bool isEngineAnswer(const std::string &output)
{
    const auto answer = json::Json::parse(output, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_object())
        return false;
    const auto status = answer.find("status");
    return status != answer.end() && status->is_string();
}

std::string describeRun(const OneShotRunner::Result &result)
{
    using Outcome = OneShotRunner::Result::Outcome;
    switch (result.outcome) {
    case Outcome::Exited:
        return "exited with status " + std::to_string(result.status);
    case Outcome::Signaled:
        return "ended by signal " + std::to_string(result.status);
    case Outcome::TimedOut:
        return "ended after the time limit";
    case Outcome::Refused:
        return "refused: " + result.problem;
    case Outcome::LaunchFailed:
        return "could not start: " + result.problem;
    }
    return "failed";
}

bool isDayKey(const std::string &key)
{
    const auto digit = [](char c) {
        return c >= '0' && c <= '9';
    };
    return key.size() == 10 && key[4] == '-' && key[7] == '-' && std::all_of(key.begin(), key.begin() + 4, digit) &&
        digit(key[5]) && digit(key[6]) && digit(key[8]) && digit(key[9]);
}

template<typename Record>
Record restoredOrEmpty(const std::optional<SharedFiles> &files, std::optional<Record> (SharedFiles::*read)() const)
{
    if (!files)
        return Record {};
    return ((*files).*read)().value_or(Record {});
}

// Days are pruned only from the old end, so a day dated later than tomorrow (tomorrow: the time zone
// may have moved west) would stay for ever; it goes as the file is read, with any key that is no date.
template<typename Record> Record withoutLaterDays(Record record, Clock &clock, const ActivityCalendar &calendar)
{
    if (const auto tomorrow = calendar.addingDays(calendar.startOfDay(clock.now()), 1)) {
        const std::string last = calendar.dayKey(*tomorrow);
        std::erase_if(record.days, [&](const auto &day) { return !isDayKey(day.day) || day.day > last; });
    }
    return record;
}

} // namespace

Monitor::Monitor(Parts parts)
    : m_parts(std::move(parts))
    , m_log("com.qetra.DiskSorvik.Monitor", "monitor")
    , m_accumulator(m_parts.files ? m_parts.files->readActivity() : std::nullopt, m_parts.clock.now())
    , m_daily(withoutLaterDays(restoredOrEmpty(m_parts.files, &SharedFiles::readDailyActivity), m_parts.clock,
                               m_parts.calendar))
    , m_hourly(restoredOrEmpty(m_parts.files, &SharedFiles::readHourlyActivity))
    , m_apps(withoutLaterDays(restoredOrEmpty(m_parts.files, &SharedFiles::readAppActivity), m_parts.clock,
                              m_parts.calendar))
    , m_startupPolicy { std::string(policyKey), std::string(LowSpaceNotifier::identifier), loadPolicy(policyKey) }
    , m_homePolicy { std::string(homePolicyKey), std::string(LowSpaceNotifier::identifier) + ".home",
                     loadPolicy(homePolicyKey) }
    , m_self(std::make_shared<Monitor *>(this))
{ }

Monitor::~Monitor()
{
    if (m_timer)
        m_parts.main.cancel(*m_timer);
    if (m_processTimer)
        m_parts.main.cancel(*m_processTimer);
}

template<typename Step> Executor::Task Monitor::guarded(Step step)
{
    std::weak_ptr<Monitor *> weak = m_self;
    return [weak, step] {
        if (auto self = weak.lock())
            step(**self);
    };
}

void Monitor::start()
{
    if (!m_parts.files)
        m_log.info("No shared container; sampling without writing activity.json");
    m_parts.notifier.requestAuthorization();
    tick();
    armTick();
    sampleProcesses();
}

void Monitor::armTick()
{
    m_timer = m_parts.main.postAfter(tickInterval, guarded([](Monitor &monitor) {
                                         monitor.armTick();
                                         monitor.tick();
                                     }));
}

void Monitor::tick()
{
    const auto capacity = m_parts.sampler.startupDisk();
    sampleDisk(capacity ? std::optional(capacity->usedBytes()) : std::nullopt);
    if (capacity)
        checkLowSpace(m_startupPolicy, *capacity);
    if (const auto home = m_parts.sampler.homeVolume())
        checkLowSpace(m_homePolicy, *home);
    // A run still under way is not doubled, and a missed one is not caught up.
    if (m_sampleCount % historyEvery == 0 && !m_historyInFlight) {
        m_historyInFlight = true;
        recordHistory();
    }
    ++m_sampleCount;
}

void Monitor::sampleDisk(std::optional<std::uint64_t> usedBytes)
{
    const auto reading = m_parts.sampler.diskCounters(m_parts.clock.now());
    if (!reading)
        return;
    const CounterSample sample { reading->date, reading->readBytes, reading->writtenBytes, usedBytes };
    m_accumulator.record(sample);
    recordDailyActivity(sample);
    if (!m_parts.files)
        return;
    const auto activity = m_accumulator.activity();
    if (!activity)
        return;
    if (const auto error = m_parts.files->write(*activity))
        m_log.error("Writing activity.json failed: " + SharedFiles::describe(*error));
    else if (m_parts.reader)
        m_parts.reader->publish(*activity);
}

void Monitor::recordDailyActivity(const CounterSample &sample)
{
    const auto boot = m_parts.sampler.bootTime();
    if (!boot)
        return;
    m_daily.record(sample, *boot, m_parts.calendar);
    m_hourly.record(sample, *boot, m_parts.calendar);
    if (!m_parts.files)
        return;
    writeLogged(m_daily, SharedFiles::dailyActivityName);
    writeLogged(m_hourly, SharedFiles::hourlyActivityName);
}

template<typename Record> void Monitor::writeLogged(const Record &record, std::string_view name)
{
    const auto error = m_parts.files->write(record);
    if (!error) {
        if (m_parts.reader)
            m_parts.reader->publish(record);
        return;
    }
    // Once per file for the life of the program: a file that cannot be written stays so for a while.
    if (m_loggedWriteFailures.emplace(name).second)
        m_log.error("Writing " + std::string(name) + " failed: " + SharedFiles::describe(*error));
}

void Monitor::checkLowSpace(Watched &watched, const VolumeCapacity &capacity)
{
    if (watched.policy.shouldNotify(capacity.freeBytes, capacity.totalBytes))
        m_parts.notifier.postLowSpaceNotice(capacity, watched.tag);
    // Saved on every reading that changes it, so a restart neither repeats a notice nor loses a re-arm.
    savePolicy(watched);
}

LowSpacePolicy Monitor::loadPolicy(std::string_view key) const
{
    const auto stored = m_parts.defaults.value(key);
    const auto *data = stored ? std::get_if<PropertyData>(&*stored) : nullptr;
    if (!data)
        return LowSpacePolicy {};
    return LowSpacePolicy::decodedOrArmed(std::string(data->bytes.begin(), data->bytes.end()));
}

void Monitor::savePolicy(const Watched &watched)
{
    const std::string encoded = watched.policy.encoded();
    const PropertyData value { { encoded.begin(), encoded.end() } };
    // The same state is not stored again: that would replace the preferences file every minute.
    const auto stored = m_parts.defaults.value(watched.key);
    const auto *data = stored ? std::get_if<PropertyData>(&*stored) : nullptr;
    if (data && data->bytes == value.bytes)
        return;
    if (m_parts.defaults.set(watched.key, value)) {
        m_policySaveFailed = false;
        return;
    }
    // Tried again at every reading: said once until a save works again.
    if (!std::exchange(m_policySaveFailed, true))
        m_log.error("Saving the low-space state failed");
}

void Monitor::sampleProcesses()
{
    const auto now = m_parts.clock.now();
    const double rate = diskRate(now);
    if (processesMayHaveMoved(now))
        recordApps(m_parts.sampler.processes(), now);
    if (!m_appsWrittenAt || now - *m_appsWrittenAt >= appsWriteInterval) {
        m_appsWrittenAt = now;
        if (m_parts.files)
            writeLogged(m_apps, SharedFiles::appActivityName);
    }
    armProcessPass(m_pace.update(rate, now));
}

double Monitor::diskRate(SystemTime now)
{
    const auto reading = m_parts.sampler.diskCounters(now);
    if (!reading)
        return 0;
    double rate = 0;
    const auto &last = m_lastDisk;
    if (last && reading->date > last->date && reading->readBytes >= last->readBytes &&
        reading->writtenBytes >= last->writtenBytes) {
        const double seconds = std::chrono::duration<double>(reading->date - last->date).count();
        const double bytes = static_cast<double>(reading->readBytes - last->readBytes) +
            static_cast<double>(reading->writtenBytes - last->writtenBytes);
        rate = bytes / seconds;
    }
    m_lastDisk = reading;
    return rate;
}

// A process's byte counters move only with the disks: a read when it reaches a disk, a write as soon
// as it is cached for one, which the disk's own counters show within about half a minute (or never,
// when the file is deleted first). So while no disk of the system has moved since the processes were last read, they
// are left unread: what they do meanwhile stays in their running totals (or, once reaped, in their
// parent's) and is counted by the next read. A network file system moves no local disk; a read at
// least every minute keeps its figures late by no more than that.
bool Monitor::processesMayHaveMoved(SystemTime now)
{
    const auto disks = m_parts.sampler.allDisksActivity();
    const bool recent =
        m_processesReadAt && now >= *m_processesReadAt && now - *m_processesReadAt < processReadAtLeastEvery;
    if (recent && disks && disks == m_disksAtProcessRead)
        return false;
    m_processesReadAt = now;
    m_disksAtProcessRead = disks;
    return true;
}

void Monitor::recordApps(const std::vector<ProcessSample> &samples, SystemTime now)
{
    const auto changes = m_deltas.next(samples, ProcessGroups::assign(samples));
    if (changes.empty())
        return;
    // A group's id already names the app by its desktop-file id, which stays the same wherever the
    // app is installed, so it is the key the day's rows are kept under.
    std::vector<AppActivity::Group> rows;
    rows.reserve(changes.size());
    for (const auto &change : changes)
        rows.push_back(AppActivity::Group::from(change.group, change.group.id, change.read, change.written));
    m_apps.record(rows, now, m_parts.calendar);
}

void Monitor::armProcessPass(double seconds)
{
    if (m_processTimer)
        m_parts.main.cancel(*m_processTimer);
    const auto delay = std::chrono::milliseconds(std::llround(seconds * 1000));
    m_processTimer = m_parts.main.postAfter(delay, guarded([](Monitor &monitor) { monitor.sampleProcesses(); }));
}

void Monitor::recordHistory()
{
    std::weak_ptr<Monitor *> weak = m_self;
    m_parts.history.run(m_parts.main, [weak](OneShotRunner::Result result) {
        if (auto self = weak.lock())
            (*self)->historyAnswered(result);
    });
}

void Monitor::historyAnswered(const OneShotRunner::Result &result)
{
    m_historyInFlight = false;
    if (!result.succeeded()) {
        m_log.debug("The history run " + describeRun(result));
        logHistoryFailure(HistoryFailure::engine, kEngineFailed);
        return;
    }
    if (!m_parts.files)
        return;
    // Only an answer of status ok and a schema we read is stored; a cut-off one is not an answer.
    if (result.truncated || !UsageHistory::isStorableAnswer(result.output, result.status)) {
        const bool answered = !result.truncated && isEngineAnswer(result.output);
        logHistoryFailure(answered ? HistoryFailure::engine : HistoryFailure::decoding,
                          answered ? kEngineFailed : kReadingFailed);
        return;
    }
    std::optional<UsageHistory> history;
    try {
        history = UsageHistory::fromEngineOutput(result.output, m_parts.clock.now());
    } catch (const std::exception &) {
        logHistoryFailure(HistoryFailure::decoding, kReadingFailed);
        return;
    }
    if (const auto error = m_parts.files->write(*history))
        logHistoryFailure(HistoryFailure::writing, "Writing history.json failed: " + SharedFiles::describe(*error));
    else if (m_parts.reader)
        m_parts.reader->publish(*history);
}

void Monitor::logHistoryFailure(HistoryFailure kind, const std::string &message)
{
    // Each kind once for the life of the program, even with good runs in between.
    if (m_loggedHistoryFailures.insert(kind).second)
        m_log.error(message);
}

} // namespace sorvik
