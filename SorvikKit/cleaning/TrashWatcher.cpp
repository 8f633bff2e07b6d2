/*
 * Gathers bursts of folder notifications into single callbacks through a one-shot timer. The
 * private constructor wires the signals, and start adds the paths and returns no watcher if none
 * could be watched.
 */
#include "SorvikKit/cleaning/TrashWatcher.h"

#include <QFileSystemWatcher>

namespace sorvik {

TrashWatcher::TrashWatcher(std::chrono::milliseconds latency, std::function<void()> onChange)
    : m_onChange(std::move(onChange))
    , m_files(new QFileSystemWatcher(this))
{
    m_batch.setSingleShot(true);
    m_batch.setInterval(latency);
    connect(&m_batch, &QTimer::timeout, this, [this] {
        if (m_onChange)
            m_onChange();
    });
    // The first change of a burst starts the batch; later ones fall into it.
    connect(m_files, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A running timer is not restarted, so steady changes cannot postpone the report: with a
        // latency of 500 ms it comes about 500 ms after the first one.
        if (!m_batch.isActive())
            m_batch.start();
    });
}

std::unique_ptr<TrashWatcher> TrashWatcher::start(const std::vector<std::filesystem::path> &folders,
                                                  std::chrono::milliseconds latency, std::function<void()> onChange)
{
    if (folders.empty())
        return nullptr;
    std::unique_ptr<TrashWatcher> watcher(new TrashWatcher(latency, std::move(onChange)));
    QStringList paths;
    for (const auto &folder : folders)
        paths << QString::fromStdString(folder.string());
    const QStringList refused = watcher->m_files->addPaths(paths);
    // Refusal of some paths is accepted; the watcher then runs for the rest.
    if (refused.size() == paths.size())
        return nullptr;
    return watcher;
}

TrashWatcher::~TrashWatcher()
{
    stop();
}

void TrashWatcher::stop()
{
    m_batch.stop();
    delete m_files;
    // Null makes isRunning false and a second delete harmless.
    m_files = nullptr;
    m_onChange = nullptr;
}

} // namespace sorvik

#include "moc_TrashWatcher.cpp"
