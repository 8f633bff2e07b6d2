/*
 * Counts running work under a mutex and tells when an idle process may exit. begin() and end()
 * bracket one piece of work, and both signal changes through an eventfd, so a waiter can ask for
 * exitTime() anew.
 */
#include "helper/Activity.h"

#include <cstdint>
#include <sys/eventfd.h>

namespace sorvik {

Activity::Activity(Clock::duration idleExit, Clock::time_point start)
    : m_idleExit(idleExit)
    , m_idleSince(start)
    , m_changes(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }

bool Activity::begin()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_exiting)
            return false;
        ++m_count;
    }
    signalChange();
    return true;
}

void Activity::end(Clock::time_point now)
{
    {
        std::lock_guard lock(m_mutex);
        // A surplus end() leaves the count and the idle start alone.
        if (m_count > 0 && --m_count == 0)
            m_idleSince = now;
    }
    signalChange();
}

std::optional<Activity::Clock::time_point> Activity::exitTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_count > 0)
        return std::nullopt;
    return m_idleSince + m_idleExit;
}

bool Activity::exitIfIdle(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    // The test and the flag share begin()'s lock: new work either counts first and prevents the
    // exit, or is refused.
    if (m_count == 0 && now >= m_idleSince + m_idleExit)
        m_exiting = true;
    return m_exiting;
}

void Activity::signalChange() const
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_changes.get(), &one, sizeof one);
}

void Activity::drainChanges() const
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(m_changes.get(), &count, sizeof count);
}

} // namespace sorvik
