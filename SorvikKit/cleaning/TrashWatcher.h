#pragma once
// Tells its owner that something changed in a fixed list of folders: every burst of changes (a large
// emptying, many files trashed at once) is gathered for `latency` and reported once. Knows nothing of
// the Trash; lives on the thread that made it (inotify through QFileSystemWatcher).

#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QFileSystemWatcher;

namespace sorvik {

class TrashWatcher : public QObject
{
    Q_OBJECT
public:
    // None when no folder could be watched (an empty list, or inotify refused every path).
    static std::unique_ptr<TrashWatcher> start(const std::vector<std::filesystem::path> &folders,
                                               std::chrono::milliseconds latency, std::function<void()> onChange);
    ~TrashWatcher() override;

    // No further onChange after this returns; calling it again does nothing.
    void stop();
    bool isRunning() const { return m_files != nullptr; }

private:
    TrashWatcher(std::chrono::milliseconds latency, std::function<void()> onChange);

    std::function<void()> m_onChange;
    QFileSystemWatcher *m_files = nullptr;
    QTimer m_batch;
};

} // namespace sorvik
