#pragma once
// Runs blocking work (file reads, image decoding) on Qt's thread pool and hands its result back to the
// main thread, to an owner that may be gone by then: the answer is dropped when it is.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace sorvik {

template<typename Result, typename Owner>
void runInBackground(Owner *owner, std::function<Result()> work, std::function<void(Owner &, Result)> done)
{
    QPointer<Owner> guard(owner);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard)
                    done(*guard, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace sorvik
