#pragma once
// Tells when a file system is mounted, unmounted or moved: the kernel marks the mount table
// (/proc/self/mountinfo) with POLLPRI on every change. Lives on the thread that made it.

#include <QObject>

class QSocketNotifier;

namespace sorvik::platform {

class MountWatcher : public QObject
{
    Q_OBJECT
public:
    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    // False when the mount table could not be opened; nothing is reported then.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void changed();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace sorvik::platform
