#pragma once
// The startup drive's live capacity, so the overview shows current used and free space between scans.
// Reads happen off the main thread, never two at once, and only a changed value is published. Main
// thread only.

#include "SorvikKit/channel/Executor.h"
#include "shared/volumes/VolumeCapacity.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace sorvik {

class CapacityStore : public QObject
{
    Q_OBJECT
public:
    // Safe to call from any thread; none when the capacity cannot be read.
    using Reader = std::function<std::optional<VolumeCapacity>()>;
    using LoopId = std::uint64_t;

    static constexpr std::chrono::seconds kFreshInterval { 10 };

    // background runs the reads; mainThread runs the store.
    CapacityStore(Reader read, Executor &mainThread, Executor &background, QObject *parent = nullptr);
    ~CapacityStore() override;

    const std::optional<VolumeCapacity> &startupDisk() const { return m_startupDisk; }
    bool isReading() const { return m_reading; }

    // Reads once; while a read runs this does nothing (done runs at once, without a value of its own).
    void refresh(std::function<void()> done = {});
    // Refreshes now and every 10 s while the condition holds, until the loop is ended.
    LoopId keepFresh(std::function<bool()> condition);
    void endKeepingFresh(LoopId loop);

signals:
    void startupDiskChanged();

private:
    struct Loop
    {
        std::function<bool()> condition;
        Executor::TimerId timer = 0;
    };

    void readFinished(std::optional<VolumeCapacity> capacity);
    void tick(LoopId loop);
    void sleep(LoopId loop);

    Reader m_read;
    Executor &m_main;
    Executor &m_background;
    std::optional<VolumeCapacity> m_startupDisk;
    bool m_reading = false;
    std::vector<std::function<void()>> m_waiting;
    std::map<LoopId, Loop> m_loops;
    LoopId m_nextLoop = 1;
};

} // namespace sorvik
