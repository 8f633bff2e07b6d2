#pragma once
// For tests of Qt objects: the program's one application object, and running its event loop until
// something happened.

#include "tests/support/QtApplication.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

namespace sorvik::test {

// Makes the test program's QCoreApplication unless there is one.
inline void ensureCoreApplication()
{
    ensureQtApplication<QCoreApplication>();
}

// Runs the event loop until the condition holds; false when it still does not after the limit.
template<typename Condition>
bool runEventsUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QTimer tick;
    tick.start(10);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

} // namespace sorvik::test
