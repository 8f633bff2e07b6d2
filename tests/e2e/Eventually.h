#pragma once
// Waiting on a program that runs beside the test: what it does shows only after a while.

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace sorvik::test {

// Polls until the condition holds; false after the limit.
template<typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(limit.count());
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace sorvik::test
