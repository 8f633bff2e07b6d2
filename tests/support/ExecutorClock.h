#pragma once
// A manual executor's virtual time as a wall clock, so timers fire at the times the code under test
// reads.

#include "shared/core/Clock.h"
#include "tests/support/ManualExecutor.h"

namespace sorvik::test {

class ExecutorClock final : public Clock
{
public:
    // Reads start now, whatever virtual time the executor is at.
    ExecutorClock(const ManualExecutor &executor, SystemTime start)
        : m_executor(executor)
        , m_start(start)
        , m_origin(executor.now())
    { }
    SystemTime now() const override { return m_start + (m_executor.now() - m_origin); }

private:
    const ManualExecutor &m_executor;
    SystemTime m_start;
    ManualExecutor::Duration m_origin;
};

} // namespace sorvik::test
