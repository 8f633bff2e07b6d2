#pragma once
// Keeps the helper alive while it has work. A connection counts from its first request until it closes
// (a run is served on its connection, so it counts too); once nothing counts, the helper exits after
// the idle time unless something begins first. Times are passed in so tests can move them.

#include "shared/core/OwnedFd.h"

#include <chrono>
#include <mutex>
#include <optional>

namespace sorvik {

class Activity
{
public:
    using Clock = std::chrono::steady_clock;

    Activity(Clock::duration idleExit, Clock::time_point start);

    // Counts one more piece of work; false once the helper has decided to exit, and the work must
    // then not start.
    bool begin();
    void end(Clock::time_point now);

    // When the helper exits if nothing begins before; none while something counts.
    std::optional<Clock::time_point> exitTime() const;
    // Decides to exit once now has reached exitTime(); from then on begin() refuses.
    bool exitIfIdle(Clock::time_point now);

    // Readable after every change of the count, to wake a loop that waits for exitTime().
    int changes() const { return m_changes.get(); }
    void drainChanges() const;

private:
    void signalChange() const;

    const Clock::duration m_idleExit;
    mutable std::mutex m_mutex;
    int m_count = 0;
    Clock::time_point m_idleSince;
    bool m_exiting = false;
    OwnedFd m_changes;
};

} // namespace sorvik
