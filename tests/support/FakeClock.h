/*
 * Holds the time as a bare tick count, which reads turn back into a SystemTime.
 */
#pragma once
// A wall clock that stands still until the test moves it.

#include "shared/core/Clock.h"

#include <atomic>

namespace sorvik::test {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(SystemTime start = SystemTime(std::chrono::seconds(1'800'000'000)))
        : m_now(start.time_since_epoch().count())
    {
    }

    SystemTime now() const override { return SystemTime(SystemTime::duration(m_now.load())); }
    void set(SystemTime t) { m_now = t.time_since_epoch().count(); }
    void advance(std::chrono::nanoseconds by)
    {
        m_now += std::chrono::duration_cast<SystemTime::duration>(by).count();
    }

private:
    // Atomic so that code under test can read the time on another thread while the test moves it.
    std::atomic<SystemTime::duration::rep> m_now;
};

} // namespace sorvik::test
