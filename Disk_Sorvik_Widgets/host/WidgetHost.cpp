/*
 * Keeps three things in step for the placed widgets: the list m_placements, the map m_placed of
 * live windows and timelines, and the saved copy. User actions arrive as signals from a window or
 * the gallery, change the list first, then the window or timeline, and end in store(), which also
 * syncs the login entry. File changes take another path: the watcher or the one-minute timer
 * refreshes the reader, the reader calls filesRead(), and that reloads the timelines. A timeline
 * builds through m_provider, whose source takes its files from the same reader.
 */
#include "Disk_Sorvik_Widgets/host/WidgetHost.h"

#include "Disk_Sorvik_Widgets/host/DiskWidgetEntryView.h"
#include "Disk_Sorvik_Widgets/host/PlacedWidget.h"
#include "Disk_Sorvik_Widgets/host/WidgetGallery.h"
#include "Disk_Sorvik_Widgets/timeline/ContainerWatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace sorvik {
namespace {

// Distance kept from the screen's edges; half of it is both the search step and the least gap
// between widgets in freeSpot().
constexpr int kMargin = 24;

// The source whose entries take the files from the host's reader.
LiveEntrySource readingFrom(LiveEntrySource source, const SharedFilesReader &reader)
{
    // The reader is held by reference, so the provider's copy of this source asks the same reader.
    // It must outlive both, which the member order ensures: m_reader is declared before m_source
    // and m_provider.
    source.snapshot = [&reader] {
        return reader.snapshot();
    };
    return source;
}

} // namespace

SharedFilesReader::Files WidgetHost::widgetFiles()
{
    using File = SharedFilesReader::File;
    return { File::summary, File::activity, File::history, File::monitor };
}

// Members are built in the order the header declares them: m_reader calls source.files() before
// m_source moves the source away.
WidgetHost::WidgetHost(SettingsStore &settings, WidgetAutostart autostart, LiveEntrySource source, OpenLink openLink,
                       const Clock &clock, Executor &executor, Executor &worker, Look look, QObject *parent)
    : QObject(parent)
    , m_store(settings)
    , m_autostart(std::move(autostart))
    , m_reader(source.files(), widgetFiles(), executor, worker)
    , m_source(readingFrom(std::move(source), m_reader))
    , m_provider(clock, m_source)
    , m_openLink(std::move(openLink))
    , m_clock(clock)
    , m_executor(executor)
    , m_look(look)
{
    // Subscribed before lookAgain() asks for the first read, so that its result is not missed.
    m_reader.subscribe([this](const SharedSnapshot &, const SharedFilesReader::Files &changed) { filesRead(changed); });
    // Without container files there is no watcher, watcher() returns null, and only the timer in
    // lookAgain() refreshes the reader.
    if (const auto &files = m_reader.files()) {
        m_watcher = std::make_unique<ContainerWatcher>(files->directory, ContainerWatcher::widgetFiles());
        connect(m_watcher.get(), &ContainerWatcher::changed, this, [this] { m_reader.refresh(); });
    }
    lookAgain();
}

WidgetHost::~WidgetHost()
{
    // The gallery has no parent and holds a reference to m_provider, so it is deleted here, before
    // the members go. After a close the QPointer is null and the delete does nothing.
    m_executor.cancel(m_lookTimer);
    delete m_gallery;
}

void WidgetHost::lookAgain()
{
    m_reader.refresh();
    // Each run posts the next one, and m_lookTimer holds the latest for the destructor to cancel.
    // The guarded pointer makes a late call harmless.
    QPointer<WidgetHost> self(this);
    m_lookTimer = m_executor.postAfter(kLookEvery, [self] {
        if (self)
            self->lookAgain();
    });
}

// The minute file alone is no reason to rebuild: it reaches the widgets with their next timeline.
void WidgetHost::filesRead(const SharedFilesReader::Files &changed)
{
    using File = SharedFilesReader::File;
    // The first read reloads whatever it reports as changed, since timelines opened before it were
    // built without its files.
    const bool first = !std::exchange(m_readOnce, true);
    if (first || changed.contains(File::summary) || changed.contains(File::history) || changed.contains(File::monitor))
        reloadAll();
}

void WidgetHost::restore()
{
    m_placements = m_store.load();
    for (auto &placement : m_placements) {
        // A corrected position goes back into the list at once, so freeSpot() sees it when it
        // places the next widget. It is not saved here; the next store() writes it.
        const QPoint shown = onScreen({ placement.x, placement.y }, placement.size);
        placement.x = shown.x();
        placement.y = shown.y();
        open(placement);
    }
    m_autostart.sync(!m_placements.empty());
}

void WidgetHost::showGallery()
{
    if (!m_gallery) {
        m_gallery = new WidgetGallery(m_provider, m_look);
        // Closing destroys the gallery and clears m_gallery, so the next call builds a new one;
        // while it is open, the same window is raised.
        m_gallery->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_gallery, &WidgetGallery::addRequested, this, [this](WidgetSize size) { add(size); });
        // Queued, so that checkIdle() runs after the close has finished and does not find the
        // gallery still visible.
        connect(m_gallery, &WidgetGallery::closed, this, &WidgetHost::checkIdle, Qt::QueuedConnection);
    }
    m_gallery->show();
    m_gallery->raise();
    m_gallery->activateWindow();
}

void WidgetHost::setLook(Look look)
{
    m_look = look;
    for (auto &[id, placed] : m_placed)
        placed.window->setLook(look);
    if (m_gallery)
        m_gallery->setLook(look);
}

PlacedWidget *WidgetHost::window(const std::string &id) const
{
    const auto found = m_placed.find(id);
    return found == m_placed.end() ? nullptr : found->second.window.get();
}

WidgetTimeline *WidgetHost::timeline(const std::string &id) const
{
    const auto found = m_placed.find(id);
    return found == m_placed.end() ? nullptr : found->second.timeline.get();
}

WidgetGallery *WidgetHost::gallery() const
{
    return m_gallery;
}

std::string WidgetHost::add(WidgetSize size)
{
    // Chosen before the new placement joins the list, or the widget would count as covering its
    // own spot.
    const QPoint spot = freeSpot(size);
    WidgetPlacement placement { QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), size, spot.x(),
                                spot.y(), ChangeIntent {} };
    m_placements.push_back(placement);
    open(placement);
    store();
    return placement.id;
}

void WidgetHost::remove(const std::string &id)
{
    std::erase_if(m_placements, [&](const WidgetPlacement &p) { return p.id == id; });
    if (auto found = m_placed.find(id); found != m_placed.end()) {
        // Only the window lives on until the event loop runs; its timeline is destroyed by the
        // erase below and sends it no more entries.
        found->second.window.release()->deleteLater(); // the request may come from the window's own menu
        m_placed.erase(found);
    }
    store();
    checkIdle();
}

void WidgetHost::setChange(const std::string &id, ChangeOption change)
{
    // An unknown id or an unchanged value ends here, without a save. For a known id m_placed.at()
    // finds an entry, since placements are opened as they are added or restored.
    WidgetPlacement *placement = find(id);
    if (!placement || placement->configuration.change == change)
        return;
    placement->configuration.change = change;
    Placed &placed = m_placed.at(id);
    placed.window->setPlacement(*placement);
    // The old build function holds a copy of the former configuration, so the timeline needs a new
    // one.
    placed.timeline->setBuild(buildFor(placement->configuration));
    store();
}

void WidgetHost::setSize(const std::string &id, WidgetSize size)
{
    WidgetPlacement *placement = find(id);
    if (!placement || placement->size == size)
        return;
    placement->size = size;
    // The timeline stays as it is: its build depends on the configuration, not on the size.
    m_placed.at(id).window->setPlacement(*placement);
    store();
}

// Records where the window already stands, so nothing is sent back to it.
void WidgetHost::setPosition(const std::string &id, QPoint topLeft)
{
    WidgetPlacement *placement = find(id);
    if (!placement || (placement->x == topLeft.x() && placement->y == topLeft.y()))
        return;
    placement->x = topLeft.x();
    placement->y = topLeft.y();
    store();
}

void WidgetHost::open(const WidgetPlacement &placement)
{
    // Copied for the lambdas below: the placement is a reference into a vector that moves its
    // elements as it grows.
    const std::string id = placement.id;
    Placed placed;
    placed.timeline = std::make_unique<WidgetTimeline>(buildFor(placement.configuration), m_clock, m_executor);
    placed.window = std::make_unique<PlacedWidget>(placement, m_look);
    PlacedWidget *window = placed.window.get();
    WidgetTimeline *timeline = placed.timeline.get();
    // Shows the entry the timeline holds now; later ones come through entryChanged.
    window->show(timeline->entry());
    connect(timeline, &WidgetTimeline::entryChanged, window, [window, timeline] { window->show(timeline->entry()); });
    connect(window, &PlacedWidget::linkActivated, this, [this](const QString &url) { m_openLink(url); });
    connect(window, &PlacedWidget::changeChosen, this, [this, id](ChangeOption change) { setChange(id, change); });
    connect(window, &PlacedWidget::sizeChosen, this, [this, id](WidgetSize size) { setSize(id, size); });
    connect(window, &PlacedWidget::moved, this, [this, id](QPoint at) { setPosition(id, at); });
    // Queued, so that remove() runs after the window's own handler has returned.
    connect(
        window, &PlacedWidget::removeRequested, this, [this, id] { remove(id); }, Qt::QueuedConnection);
    // Qualified because PlacedWidget has a show() of its own that takes an entry and hides the one
    // from QWidget.
    window->QWidget::show();
    m_placed[id] = std::move(placed);
}

void WidgetHost::reloadAll()
{
    for (auto &[id, placed] : m_placed)
        placed.timeline->reload();
}

void WidgetHost::store()
{
    m_store.save(m_placements);
    m_autostart.sync(!m_placements.empty());
}

void WidgetHost::checkIdle()
{
    if (m_placements.empty() && (!m_gallery || !m_gallery->isVisible()))
        emit idle();
}

// The pointer leads into m_placements and is valid only until a placement is added or removed.
WidgetPlacement *WidgetHost::find(const std::string &id)
{
    const auto found = std::find_if(m_placements.begin(), m_placements.end(), [&](auto &p) { return p.id == id; });
    return found == m_placements.end() ? nullptr : &*found;
}

WidgetTimeline::Build WidgetHost::buildFor(const ChangeIntent &configuration) const
{
    // The configuration is copied, while the provider is reached through this. Timelines are
    // destroyed before m_provider, as m_placed is declared after it.
    return [this, configuration] {
        return m_provider.timeline(configuration, TimelineContext {});
    };
}

// The first place, in columns from the screen's top-right corner, that no placed widget covers;
// with the screen full, the top-right corner.
QPoint WidgetHost::freeSpot(WidgetSize size) const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const QSize frame = DiskWidgetEntryView::frameSize(size);
    std::vector<QRect> taken;
    for (const auto &placement : m_placements)
        taken.emplace_back(QPoint(placement.x, placement.y), DiskWidgetEntryView::frameSize(placement.size));
    // QRect's right() and bottom() are the last pixels inside. The fallback area of 1280 by 800
    // gives a room from 24 to 1255 across and 24 to 775 down, so a frame 300 wide starts at 1255 -
    // 300 + 1 = 956.
    const QRect room = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int step = kMargin / 2;
    for (int right = room.right(); right - frame.width() + 1 >= room.left(); right -= step) {
        for (int top = room.top(); top + frame.height() - 1 <= room.bottom(); top += step) {
            const QRect candidate(QPoint(right - frame.width() + 1, top), frame);
            // Grown by 12 on each side to keep a gap. With a 300 by 300 widget at (956, 24), which
            // ends at y 323, the next free top is 336: grown, it starts at 324.
            const QRect spaced = candidate.adjusted(-kMargin / 2, -kMargin / 2, kMargin / 2, kMargin / 2);
            if (std::none_of(taken.begin(), taken.end(), [&](const QRect &r) { return r.intersects(spaced); }))
                return candidate.topLeft();
        }
    }
    // The max keeps the left edge on the screen when the frame is wider than the area.
    return { std::max(area.left(), area.right() - frame.width() - kMargin), area.top() + kMargin };
}

QPoint WidgetHost::onScreen(QPoint topLeft, WidgetSize size) const
{
    const QRect frame(topLeft, DiskWidgetEntryView::frameSize(size));
    for (const QScreen *screen : QGuiApplication::screens()) {
        // The centre decides, so a widget hanging partly over an edge stays where the user left
        // it.
        if (screen->availableGeometry().contains(frame.center()))
            return topLeft;
    }
    return freeSpot(size); // its screen is gone
}

} // namespace sorvik

#include "moc_WidgetHost.cpp"
