#pragma once
// Tells when one of the container files the widget reads was written, replaced or removed, through
// inotify on the container folder. A folder that does not exist yet is waited for from its nearest
// existing parent, and one that is removed is waited for again. Bursts of changes are reported once,
// after a short quiet spell. Lives on the main thread.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace sorvik {

class ContainerWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuiet { 200 };

    ContainerWatcher(std::filesystem::path folder, std::set<std::string> names, QObject *parent = nullptr);
    ~ContainerWatcher() override;

    // The files the widget reloads for: the summary, history and monitor state. The activity file,
    // rewritten every minute, reaches the widget with its next timeline.
    static std::set<std::string> widgetFiles();

    // False when inotify is not available; the widget then reloads on its timer only.
    bool isWatching() const { return m_fd >= 0; }
    // Whether the folder itself is watched (true) or still awaited from a parent (false).
    bool watchesFolder() const { return m_folderWatch >= 0; }

Q_SIGNALS:
    void changed();

private:
    void arm();
    void readEvents();
    bool handle(int watch, std::uint32_t mask, const std::string &name);

    std::filesystem::path m_folder;
    std::set<std::string> m_names;
    int m_fd = -1;
    int m_folderWatch = -1;
    int m_parentWatch = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_quiet;
};

} // namespace sorvik
