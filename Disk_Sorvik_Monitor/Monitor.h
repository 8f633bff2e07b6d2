#pragma once
// The monitor's core: once a minute it samples the startup disk, folds the reading into the
// per-minute, per-hour and per-day totals in the shared container, warns once when a watched volume
// runs low, and about once an hour has the engine record the used-space history. A per-process pass,
// quicker while the disk is busy, keeps the per-app daily totals; it reads the processes only when a
// disk moved since it last did, or a minute passed. Lives on the main thread; its timers run there and
// never outlive it.

#include "Disk_Sorvik_Monitor/EngineHistory.h"
#include "Disk_Sorvik_Monitor/LowSpaceNotifier.h"
#include "Disk_Sorvik_Monitor/MonitorSampler.h"
#include "shared/activity/ActivityAccumulator.h"
#include "shared/activity/ActivityCalendar.h"
#include "shared/activity/AppActivity.h"
#include "shared/activity/DailyActivity.h"
#include "shared/activity/GroupDeltas.h"
#include "shared/activity/HourlyActivity.h"
#include "shared/activity/SamplerPace.h"
#include "shared/core/Clock.h"
#include "shared/core/Executor.h"
#include "shared/core/Log.h"
#include "shared/files/SharedFiles.h"
#include "shared/files/SharedFilesReader.h"
#include "shared/settings/SettingsStore.h"
#include "shared/volumes/LowSpacePolicy.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class Monitor
{
public:
    static constexpr std::chrono::seconds tickInterval { 60 };
    // Ticks between history runs: the first tick runs one, then every 60th.
    static constexpr std::int64_t historyEvery = 60;
    static constexpr std::chrono::seconds historyTimeout { 30 };
    static constexpr std::chrono::seconds appsWriteInterval { 300 };
    // The longest a pass leaves the processes unread while no disk moves.
    static constexpr std::chrono::seconds processReadAtLeastEvery { 60 };
    // The startup disk's state, and the home file system's when it is a separate one.
    static constexpr std::string_view policyKey = "LowSpacePolicy";
    static constexpr std::string_view homePolicyKey = "LowSpacePolicy.home";

    enum class HistoryFailure { engine, decoding, writing };

    struct Parts
    {
        Clock &clock;
        Executor &main;
        MonitorSampler &sampler;
        // The monitor's own preferences domain.
        SettingsStore &defaults;
        LowSpaceNotifier &notifier;
        EngineHistory &history;
        // None without a container: sampling goes on in memory.
        std::optional<SharedFiles> files;
        ActivityCalendar calendar;
        // Told of every record written, so the program's views show it without reading it back.
        SharedFilesReader *reader = nullptr;
    };

    explicit Monitor(Parts parts);
    ~Monitor();
    Monitor(const Monitor &) = delete;
    Monitor &operator=(const Monitor &) = delete;

    // Asks whether notices may be shown, runs the first tick and the first per-process pass, and
    // arms both timers.
    void start();
    void tick();
    void sampleProcesses();

    std::int64_t sampleCount() const { return m_sampleCount; }
    bool isHistoryInFlight() const { return m_historyInFlight; }

private:
    struct Watched
    {
        std::string key;
        std::string tag;
        LowSpacePolicy policy;
    };

    void sampleDisk(std::optional<std::uint64_t> usedBytes);
    void recordDailyActivity(const CounterSample &sample);
    void checkLowSpace(Watched &watched, const VolumeCapacity &capacity);
    LowSpacePolicy loadPolicy(std::string_view key) const;
    void savePolicy(const Watched &watched);
    double diskRate(SystemTime now);
    bool processesMayHaveMoved(SystemTime now);
    void recordApps(const std::vector<ProcessSample> &samples, SystemTime now);

    void recordHistory();
    void historyAnswered(const OneShotRunner::Result &result);
    void logHistoryFailure(HistoryFailure kind, const std::string &message);

    template<typename Record> void writeLogged(const Record &record, std::string_view name);

    void armTick();
    void armProcessPass(double seconds);
    template<typename Step> Executor::Task guarded(Step step);

    Parts m_parts;
    Log m_log;
    ActivityAccumulator m_accumulator;
    DailyActivity m_daily;
    HourlyActivity m_hourly;
    AppActivity m_apps;
    std::set<std::string, std::less<>> m_loggedWriteFailures;
    bool m_policySaveFailed = false;
    GroupDeltas m_deltas;
    SamplerPace m_pace;
    std::optional<CounterSample> m_lastDisk;
    // When the processes were last read, and the disks' figure just before.
    std::optional<SystemTime> m_processesReadAt;
    std::optional<std::uint64_t> m_disksAtProcessRead;
    std::optional<Executor::TimerId> m_processTimer;
    std::optional<SystemTime> m_appsWrittenAt;
    Watched m_startupPolicy;
    Watched m_homePolicy;
    std::optional<Executor::TimerId> m_timer;
    std::int64_t m_sampleCount = 0;
    bool m_historyInFlight = false;
    std::set<HistoryFailure> m_loggedHistoryFailures;
    // Timers and answers hold the monitor weakly through this.
    std::shared_ptr<Monitor *> m_self;
};

} // namespace sorvik
