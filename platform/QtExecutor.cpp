#include "platform/QtExecutor.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <unordered_map>

namespace sorvik {

struct QtExecutor::Shared
{
    std::mutex mutex;
    QPointer<QObject> context;
    TimerId nextTimer = 1;
    // Timers that are set and not yet fired or cancelled.
    std::unordered_map<TimerId, Task> timers;
};

QtExecutor::QtExecutor()
    : m_shared(std::make_shared<Shared>())
{
    auto *context = new QObject;
    if (auto *app = QCoreApplication::instance())
        context->moveToThread(app->thread());
    m_shared->context = context;
}

QtExecutor::~QtExecutor()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->timers.clear();
    if (m_shared->context)
        m_shared->context->deleteLater();
}

void QtExecutor::post(Task task)
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->context)
        return;
    // A task still queued when the executor goes is dropped, as its timers are: whoever posted it lived
    // no longer than the executor, and the context object only goes later.
    std::weak_ptr<Shared> weak = m_shared;
    QMetaObject::invokeMethod(
        m_shared->context.data(),
        [weak, task = std::move(task)] {
            if (!weak.expired())
                task();
        },
        Qt::QueuedConnection);
}

Executor::TimerId QtExecutor::postAfter(Duration delay, Task task)
{
    std::lock_guard lock(m_shared->mutex);
    const TimerId id = m_shared->nextTimer++;
    if (!m_shared->context)
        return id;
    m_shared->timers.emplace(id, std::move(task));
    std::weak_ptr<Shared> weak = m_shared;
    auto fire = [weak, id] {
        auto shared = weak.lock();
        if (!shared)
            return;
        Task due;
        {
            std::lock_guard lock(shared->mutex);
            const auto it = shared->timers.find(id);
            if (it == shared->timers.end())
                return;
            due = std::move(it->second);
            shared->timers.erase(it);
        }
        due();
    };
    // QTimer must be armed on the context's thread.
    QObject *context = m_shared->context.data();
    QMetaObject::invokeMethod(
        context, [context, delay, fire] { QTimer::singleShot(delay, context, fire); }, Qt::QueuedConnection);
    return id;
}

void QtExecutor::cancel(TimerId id)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->timers.erase(id);
}

} // namespace sorvik
