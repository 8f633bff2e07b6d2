/*
 * Reads the capacity on a background executor and publishes it on the main thread, with one flag
 * keeping reads from overlapping. Each loop alternates between tick, which reads if its condition
 * holds, and sleep, which sets the timer for the next tick. Loops are looked up by id at every
 * step, so one that was ended meanwhile simply stops.
 */
#include "SorvikKit/overview/CapacityStore.h"

#include <QPointer>

namespace sorvik {

CapacityStore::CapacityStore(Reader read, Executor &mainThread, Executor &background, QObject *parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_main(mainThread)
    , m_background(background)
{ }

CapacityStore::~CapacityStore()
{
    for (const auto &[id, loop] : m_loops)
        m_main.cancel(loop.timer);
}

void CapacityStore::refresh(std::function<void()> done)
{
    if (m_reading) {
        if (done)
            done();
        return;
    }
    m_reading = true;
    if (done)
        m_waiting.push_back(std::move(done));
    QPointer<CapacityStore> self(this);
    Executor *main = &m_main;
    // The reader is copied into the task, so the background thread never touches the store.
    m_background.post([self, main, read = m_read] {
        auto capacity = read();
        main->post([self, capacity = std::move(capacity)] {
            if (self)
                self->readFinished(capacity);
        });
    });
}

void CapacityStore::readFinished(std::optional<VolumeCapacity> capacity)
{
    m_reading = false;
    // A read that gives nothing keeps what is shown, and an unchanged value is not published again.
    if (capacity && capacity != m_startupDisk) {
        m_startupDisk = std::move(capacity);
        emit startupDiskChanged();
    }
    // The list is emptied before the callbacks run, so one that calls refresh again starts a new
    // read without changing the list being walked.
    for (auto &done : std::exchange(m_waiting, {}))
        done();
}

CapacityStore::LoopId CapacityStore::keepFresh(std::function<bool()> condition)
{
    const LoopId id = m_nextLoop++;
    m_loops.emplace(id, Loop { std::move(condition), 0 });
    tick(id);
    return id;
}

void CapacityStore::endKeepingFresh(LoopId loop)
{
    const auto it = m_loops.find(loop);
    if (it == m_loops.end())
        return;
    m_main.cancel(it->second.timer);
    m_loops.erase(it);
}

void CapacityStore::tick(LoopId loop)
{
    const auto it = m_loops.find(loop);
    if (it == m_loops.end())
        return;
    // A false condition skips only this read; the loop goes on and asks again after the interval.
    if (!it->second.condition())
        return sleep(loop);
    QPointer<CapacityStore> self(this);
    // The wait starts once the read is done, so a read of 2 s puts the next tick about 12 s after
    // this one.
    refresh([self, loop] {
        if (self)
            self->sleep(loop);
    });
}

void CapacityStore::sleep(LoopId loop)
{
    const auto it = m_loops.find(loop);
    if (it == m_loops.end())
        return;
    QPointer<CapacityStore> self(this);
    it->second.timer = m_main.postAfter(kFreshInterval, [self, loop] {
        if (self)
            self->tick(loop);
    });
}

} // namespace sorvik

#include "moc_CapacityStore.cpp"
