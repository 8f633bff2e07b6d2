#pragma once
// A monitor on a temporary container, driven by a manual executor whose virtual time is also the
// monitor's clock, with a fake system, a fake desktop and a fake engine script.

#include "Disk_Sorvik_Monitor/Monitor.h"
#include "shared/core/Log.h"
#include "shared/settings/MemorySettingsStore.h"
#include "tests/support/EngineScript.h"
#include "tests/support/ExecutorClock.h"
#include "tests/support/FakeDesktopNotifier.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvik::test {

// Counters that grow at a set rate from the start, space that the test sets.
struct FakeSampler final : MonitorSampler
{
    SystemTime start;
    std::optional<VolumeCapacity> startup = VolumeCapacity { "Computer", 1000, 500, std::nullopt };
    std::optional<VolumeCapacity> home;
    bool countersReadable = true;
    // Bytes read per second; writes go at half the rate.
    double readRate = 1000;
    std::optional<SystemTime> boot = SystemTime(std::chrono::seconds(1'700'000'000));
    std::vector<ProcessSample> running;
    std::uint64_t otherDisks = 0;
    // When each per-process pass ran, by this clock.
    const Clock *clock = nullptr;
    std::vector<SystemTime> passes;

    std::optional<VolumeCapacity> startupDisk() override { return startup; }
    std::optional<VolumeCapacity> homeVolume() override { return home; }
    std::optional<CounterSample> diskCounters(SystemTime at) override
    {
        if (!countersReadable)
            return std::nullopt;
        const double seconds = std::chrono::duration<double>(at - start).count();
        return CounterSample { at, static_cast<std::uint64_t>(1e9 + seconds * readRate),
                               static_cast<std::uint64_t>(2e9 + seconds * readRate / 2), std::nullopt };
    }
    // Moves with the startup disk's counters, and by otherDisks for what the other disks do.
    std::optional<std::uint64_t> allDisksActivity() override
    {
        const auto startupDisk = diskCounters(clock ? clock->now() : start);
        return startupDisk ? std::optional(startupDisk->readBytes + startupDisk->writtenBytes + otherDisks)
                           : std::nullopt;
    }
    std::optional<SystemTime> bootTime() override { return boot; }
    std::vector<ProcessSample> processes() override
    {
        passes.push_back(clock ? clock->now() : SystemTime {});
        for (auto &process : running)
            process.writtenBytes += 4096;
        return running;
    }
};

using FakeDesktop = FakeDesktopNotifier;

// Captures what the log facade writes while alive.
struct LogCapture
{
    std::mutex mutex;
    std::vector<std::string> lines;
    LogCapture()
    {
        Log::setSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Debug)
                return;
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    ~LogCapture() { Log::setSink({}); }
    long count(std::string_view text)
    {
        std::lock_guard lock(mutex);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string &line) { return line.find(text) != std::string::npos; });
    }
};

// A history answer of the engine, as `history --record --json` prints it.
inline std::string historyAnswer(std::int64_t usedBytes, const std::string &status = "ok", int schema = 5)
{
    return R"({"command":"history","errors":[],"exit_code":0,"results":{"changes":[{"change_bytes":1000,)"
           R"("exact":true,"period":"hour","since_unix_ms":1800000000000,"used_bytes_then":400}],)"
           R"("points":[{"at_unix_ms":1800000000000,"used_bytes":400}],"volume":{"free_bytes":600,)"
           R"("name":"Computer","total_bytes":1000,"used_bytes":)" +
        std::to_string(usedBytes) + R"(,"uuid":"dev-254-0"}},"schema_version":)" + std::to_string(schema) +
        R"(,"status":")" + status + R"(","warnings":[]})";
}

class MonitorFixture : public ::testing::Test
{
protected:
    // Thursday 2026-03-05, 14:30 in Berlin.
    static SystemTime startTime(const ActivityCalendar &calendar)
    {
        return *calendar.date(2026, 3, 5) + std::chrono::hours(14) + std::chrono::minutes(30);
    }

    MonitorFixture()
        : files(SharedFiles { dir / "container" })
    {
        useEngine("echo run >> @DIR@/runs\ncat @DIR@/answer.json");
    }

    // The engine the next launch runs; "@DIR@" is the engine's folder, which holds answer.json.
    void useEngine(const std::string &body, OneShotRunner::Limits limits = {})
    {
        engine = std::make_unique<EngineScript>(body);
        engine->script.dir.write("answer.json", historyAnswer(400));
        EngineHistory::Options options { engine->command.executable, engine->command.rules, limits };
        history = std::make_unique<EngineHistory>(options);
    }

    // The first launch sets where the clock starts; a later one is a restart at the current time.
    void launch(std::optional<SystemTime> at = std::nullopt)
    {
        monitor.reset();
        if (!clock) {
            clock = std::make_unique<ExecutorClock>(executor, at.value_or(startTime(calendar)));
            sampler.start = clock->now();
            sampler.clock = clock.get();
        }
        monitor = std::make_unique<Monitor>(
            Monitor::Parts { *clock, executor, sampler, defaults, notifier, *history, files, calendar, reader.get() });
        monitor->start();
    }

    void advance(std::chrono::milliseconds by) { executor.advance(by); }
    // How often the engine script started, as it counts itself in "runs".
    long engineRuns() const
    {
        const auto text = readFile(engine->file("runs"));
        return std::count(text.begin(), text.end(), '\n');
    }
    // Lets the history run started by a tick come back.
    bool historySettled()
    {
        return waitUntil(executor, [this] { return !monitor->isHistoryInFlight(); });
    }

    TempDir dir;
    ActivityCalendar calendar { "Europe/Berlin", "en_US" };
    // Declared before the engine runs that post to it, so it outlives them.
    ManualExecutor executor;
    std::unique_ptr<ExecutorClock> clock;
    FakeSampler sampler;
    MemorySettingsStore defaults;
    FakeDesktop desktop;
    LowSpaceNotifier notifier { desktop };
    std::optional<SharedFiles> files;
    std::unique_ptr<EngineScript> engine;
    std::unique_ptr<EngineHistory> history;
    // The program's reader, when a test gives it one; it outlives the monitor that tells it.
    std::unique_ptr<SharedFilesReader> reader;
    std::unique_ptr<Monitor> monitor;
};

} // namespace sorvik::test
