/*
 * Turns inotify events into one changed() signal per burst. arm() watches the folder or, failing
 * that, its nearest existing parent; the socket notifier calls readEvents(), which drains the
 * queue and lets handle() judge each event. A relevant one starts the quiet timer, whose timeout
 * is the signal. handle() calls arm() again whenever the folder or a missing level of its path
 * comes or goes.
 */
#include "Disk_Sorvik_Widgets/timeline/ContainerWatcher.h"

#include "shared/core/Log.h"
#include "shared/files/SharedFiles.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace sorvik {
namespace {

// A file written in place ends in IN_CLOSE_WRITE, one renamed over the old in IN_MOVED_TO.
// IN_ONLYDIR makes the watch fail on a path that is not a directory.
constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

const Log &timelineLog()
{
    static const Log log("com.qetra.DiskSorvik.Widgets", "timeline");
    return log;
}

} // namespace

ContainerWatcher::ContainerWatcher(std::filesystem::path folder, std::set<std::string> names, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_names(std::move(names))
{
    // Each relevant batch restarts the timer: batches at 0 and 150 ms give one signal at 350 ms.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuiet);
    connect(&m_quiet, &QTimer::timeout, this, &ContainerWatcher::changed);
    // Non-blocking, so that the read loop ends when the queue is empty.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        timelineLog().error(std::string("inotify is not available; widgets update on their timer only: ") +
                            std::strerror(errno));
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ContainerWatcher::readEvents);
    arm();
}

ContainerWatcher::~ContainerWatcher()
{
    // The notifier goes first, as it must not watch a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

std::set<std::string> ContainerWatcher::widgetFiles()
{
    return { std::string(SharedFiles::summaryName), std::string(SharedFiles::historyName),
             std::string(SharedFiles::monitorName) };
}

void ContainerWatcher::arm()
{
    for (int *watch : { &m_folderWatch, &m_parentWatch }) {
        // Events still queued for a removed watch carry its old number, which handle() then
        // matches to neither field and ignores.
        if (*watch >= 0)
            ::inotify_rm_watch(m_fd, *watch);
        *watch = -1;
    }
    m_folderWatch = ::inotify_add_watch(m_fd, m_folder.c_str(), kFolderEvents);
    if (m_folderWatch >= 0)
        return;
    // Wait for the folder from the nearest parent that exists; each level that appears moves us down.
    for (auto parent = m_folder.parent_path(); !parent.empty(); parent = parent.parent_path()) {
        // For /a/b/c with only /a present, /a is watched; when b appears the watch moves to /a/b,
        // and when c appears to the folder itself.
        m_parentWatch = ::inotify_add_watch(m_fd, parent.c_str(), kParentEvents);
        if (m_parentWatch >= 0 || parent == parent.root_path())
            return;
    }
}

void ContainerWatcher::readEvents()
{
    // Room for at least 16 events with the longest names, aligned so that the event structure can
    // be read in place.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            // handle() stands on the left so that it runs for each event; after the || it would be
            // skipped once relevant is true, and with it a needed arm().
            relevant = handle(event->wd, event->mask, name) || relevant;
            // len counts the padding after the name, so this lands on the next event.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (relevant)
        m_quiet.start();
}

bool ContainerWatcher::handle(int watch, std::uint32_t mask, const std::string &name)
{
    if (watch == m_parentWatch && watch >= 0) {
        arm();
        return watchesFolder(); // the folder appeared, possibly with its files already in it
    }
    if (watch != m_folderWatch || watch < 0)
        return false;
    // The kernel sends IN_IGNORED unasked when a watch ends. Losing the folder means losing its
    // files, so it counts as a change.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        arm();
        return true;
    }
    return m_names.count(name) > 0;
}

} // namespace sorvik

#include "moc_ContainerWatcher.cpp"
