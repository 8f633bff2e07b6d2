#pragma once
// The main thread's event loop as an executor: stores post their work here from any thread.

#include "shared/core/Executor.h"

#include <memory>

class QObject;

namespace sorvik {

class QtExecutor final : public Executor
{
public:
    // Runs tasks on the thread of the running QCoreApplication (create it after the application).
    QtExecutor();
    ~QtExecutor() override;

    void post(Task task) override;
    TimerId postAfter(Duration delay, Task task) override;
    void cancel(TimerId id) override;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace sorvik
