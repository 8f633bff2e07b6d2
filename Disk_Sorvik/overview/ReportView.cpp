/*
 * Lays out the report page once and then updates it in place. Store signals and setReport() lead
 * to refresh(), which first combines the saved report with the live capacity and the breakdown,
 * then updates the rows, the header and the main area from the result. Only the main area's
 * widgets are replaced, and only when a different kind of area is called for. Alongside this, the
 * view holds a loop in the capacity store for as long as its report has a drive capacity.
 */
#include "Disk_Sorvik/overview/ReportView.h"

#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "Disk_Sorvik/overview/DriveSummary.h"
#include "Disk_Sorvik/overview/FolderSummary.h"
#include "Disk_Sorvik/overview/MonitorNotice.h"
#include "Disk_Sorvik/overview/OverviewCards.h"
#include "Disk_Sorvik/overview/ReportCrumbs.h"
#include "Disk_Sorvik/overview/WarningBanner.h"
#include "Disk_Sorvik/overview/cards/CardContext.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/core/Log.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// Created at the first call and shared by the views after that.
const Log &log()
{
    static const Log instance("com.qetra.DiskSorvik", "overview");
    return instance;
}

// takeAt() hands over the item, and deleting an item does not delete its widget, so both are
// released here. The widget goes by deleteLater() because the change of area may have been set off
// from inside it, for example by a click in the browser.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// The members are initialised in the order the header declares them: m_shown is built from
// m_report, and the drive summary from m_shown, so that order must be kept. The banner cannot be
// built without a warning, so accessOff fills in when there is none, and setWarning() then hides
// the banner.
ReportView::ReportView(OverviewStores &stores, ScanReport report, std::optional<std::string> notice,
                       std::optional<OverviewWarning> warning, ReportParts parts, CardLookup cards, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_report(std::move(report))
    , m_warningKind(warning)
    , m_parts(std::move(parts))
    , m_cardLookup(std::move(cards))
    , m_shown(m_report)
    , m_progress(new ScanProgressLine(stores.scan, stores.clock, this))
    , m_notice(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, this))
    , m_warning(new WarningBanner(warning.value_or(OverviewWarning::accessOff()), stores.access,
                                  stores.openAccessSettings, this))
    , m_drive(new DriveSummary(m_shown.hovered(), this))
    , m_folder(new FolderSummary(this))
    , m_failure(OverviewText::make(QString(), TextStyle::body, OverviewText::Tone::secondary, this))
    , m_compressed(OverviewText::make(tr("Files on this disk are compressed; sizes are before compression."),
                                      TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_main(new QVBoxLayout)
    , m_footer(OverviewText::make(QString(), TextStyle::callout, OverviewText::Tone::secondary, this))
    , m_home(ScanScope::homeDirectory())
    , m_volumeName(ScanScope::startupVolumeName())
{
    setObjectName(QStringLiteral("overview.report"));
    m_notice->setObjectName(QStringLiteral("overview.notice"));
    m_failure->setObjectName(QStringLiteral("overview.failure"));
    m_footer->setObjectName(QStringLiteral("overview.footer"));
    m_compressed->setObjectName(QStringLiteral("overview.compressed"));
    for (QLabel *label : { m_notice, m_failure, m_compressed })
        label->setWordWrap(true);
    m_monitorNotice = new MonitorNotice(stores.monitor, stores.navigation, this);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(m_drive, 0, Qt::AlignTop);
    header->addWidget(m_folder, 0, Qt::AlignTop);
    header->addStretch(1);
    // Calling an empty std::function throws, so a part that is left out must be skipped.
    if (m_parts.trashButton)
        header->addWidget(m_parts.trashButton(stores), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(m_progress);
    column->addWidget(m_notice);
    column->addWidget(m_warning);
    column->addWidget(m_monitorNotice);
    column->addLayout(header);
    column->addWidget(m_compressed);
    column->addWidget(m_failure);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(16);
    column->addLayout(m_main, 1);
    column->addWidget(m_footer);

    connect(&stores.scan, &ScanStore::jobChanged, this, &ReportView::refreshRows);
    connect(&stores.overview, &OverviewStore::changed, this, &ReportView::refresh);
    connect(&stores.capacity, &CapacityStore::startupDiskChanged, this, &ReportView::refresh);
    connect(&stores.monitor, &MonitorStore::showsNoticeChanged, this, &ReportView::refreshRows);
    // Setting the notice and the warning also decides whether their rows are visible. refresh()
    // then fills everything else, so the view is complete before the first signal arrives.
    setNotice(std::move(notice));
    setWarning(warning);
    refresh();
    keepCapacityFresh();
}

// The loop belongs to the capacity store and is known here only by its id, so it has to be ended
// explicitly.
ReportView::~ReportView()
{
    if (m_capacityLoop)
        m_stores.capacity.endKeepingFresh(*m_capacityLoop);
}

void ReportView::setReport(ScanReport report)
{
    // The page calls this at each of its own refreshes, mostly for the same report, so an equal
    // one must cost no update.
    if (report == m_report)
        return;
    m_report = std::move(report);
    refresh();
    keepCapacityFresh();
}

void ReportView::setNotice(std::optional<std::string> notice)
{
    m_notice->setText(notice ? qtText(*notice) : QString());
    m_notice->setVisible(notice.has_value());
}

void ReportView::setWarning(std::optional<OverviewWarning> warning)
{
    m_warningKind = warning;
    // Without a warning the banner keeps its last content and is only hidden.
    if (warning)
        m_warning->setWarning(*warning);
    m_warning->setVisible(warning.has_value());
}

OverviewCards *ReportView::cards() const
{
    return m_cards;
}

std::vector<Crumb> ReportView::crumbs() const
{
    return ReportCrumbs::build(m_report, m_stores.overview.trail(), m_home, m_volumeName);
}

// refreshShown() has to come first, because the header and the cards read m_shown.
void ReportView::refresh()
{
    refreshShown();
    refreshRows();
    refreshHeader();
    refreshMainArea();
}

// Live capacity goes into the shown copy only; m_report stays as it was scanned. Without a
// breakdown the allocated total is passed as absent, not as 0.
void ReportView::refreshShown()
{
    const auto &breakdown = m_stores.overview.breakdown();
    const auto allocated = breakdown ? std::optional(breakdown->totalAllocatedBytes) : std::nullopt;
    m_shown.set(m_report.withLiveCapacity(m_stores.capacity.startupDisk(), allocated), breakdown);
}

// Also connected directly to the scan's job and the monitor's notice, which touch these rows only
// and need no new header or main area.
void ReportView::refreshRows()
{
    m_progress->setVisible(m_stores.scan.job().is(ScanJob::Kind::scanning));
    m_monitorNotice->setVisible(m_stores.monitor.showsNotice());
    const auto &failure = m_stores.overview.failure();
    m_failure->setText(failure ? qtText(*failure) : QString());
    m_failure->setVisible(failure.has_value());
}

void ReportView::refreshHeader()
{
    const ScanReport &shown = m_shown.report();
    // The ring needs both a report of a whole volume and a capacity to draw. A volume report
    // without capacity falls back to the folder summary, so exactly one of the two is visible.
    const bool drive = m_report.isVolume() && shown.coverageDetails && shown.coverageDetails->capacity;
    m_drive->setVisible(drive);
    m_folder->setVisible(!drive);
    const std::string size = Format::bytes(m_report.metrics.allocatedBytes);
    if (drive) {
        m_drive->setData(*shown.coverageDetails->capacity, m_shown.segments(),
                         ReportCrumbs::driveTitle(m_report, m_home, m_volumeName));
    } else {
        const std::string title = ScanScope::forFolder(m_report.scope.root.display).title(m_home, m_volumeName);
        m_folder->setData(qtText(PathText::shown(title)), qtText(size));
    }
    const std::string files = Format::filesSeen(m_report);
    m_footer->setText(qtText(files));
    // The ring's used space is what the disk holds, the categories' sizes are before compression: the
    // note says why they do not add up.
    m_compressed->setVisible(m_report.coverageDetails && m_report.coverageDetails->compressed);
    // Once per report: its totals as shown, without naming the folder.
    const std::string line = "The overview shows a report of " + files + " taking " + size + ".";
    // This runs at each store change, so the text itself is compared: a capacity update logs
    // nothing, and two reports in a row with equal totals log one line.
    if (line != m_loggedTotals) {
        m_loggedTotals = line;
        log().info(line);
    }
}

// An open browser comes first, and it needs a listing, a trail and the browser part. A volume
// report shows the clean card alone until its breakdown is there; a folder report never gets the
// grid.
void ReportView::refreshMainArea()
{
    const OverviewStore &overview = m_stores.overview;
    const bool browserOpen = overview.listing() && !overview.trail().empty() && m_parts.folderBrowser;
    if (browserOpen)
        showMainArea(MainArea::browser);
    else if (!m_report.isVolume() || !overview.breakdown())
        showMainArea(MainArea::cleanAlone);
    else
        showMainArea(MainArea::cards);
}

// Returns null if there is no lookup or it has no factory for this card; the caller then leaves
// the card out.
QWidget *ReportView::cleanCard()
{
    const CardFactory make = m_cardLookup ? m_cardLookup(OverviewCard::clean) : CardFactory();
    if (!make)
        return nullptr;
    CardContext context { m_stores, m_shown, m_notEditing, {} };
    return make(context);
}

QWidget *ReportView::cardArea()
{
    auto *scroll = new PageScroll(tr("Overview"), this);
    scroll->setObjectName(QStringLiteral("overview.cards.scroll"));
    std::function<void()> browse;
    // Without a browser part, browse stays empty and the cards are given no way to open one.
    if (m_parts.folderBrowser)
        browse = [overview = &m_stores.overview] {
            overview->browse();
        };
    m_cards = new OverviewCards(m_stores, m_shown, std::move(browse), m_cardLookup);
    m_cards->setAutoFillBackground(false);
    scroll->setWidget(m_cards);
    // Lets eventFilter() see the viewport's size changes, which the grid's minimum height follows.
    scroll->viewport()->installEventFilter(this);
    m_scroll = scroll;
    return scroll;
}

// Does nothing if the area is already shown, so refreshes keep the cards or the browser with their
// state. m_hasArea is needed because m_area starts as cleanAlone: without it, a first request for
// that area would look done and leave the page empty.
void ReportView::showMainArea(MainArea area)
{
    if (m_hasArea && area == m_area)
        return;
    m_hasArea = true;
    m_area = area;
    clear(m_main);
    // The old widgets live on until their deferred deletion, so the QPointers would not be null
    // yet. Resetting them by hand keeps cards() and eventFilter() away from the old grid.
    m_cards = nullptr;
    m_scroll = nullptr;
    if (area == MainArea::cards) {
        m_main->addWidget(cardArea(), 1);
        return;
    }
    // A folder report keeps its Safe to Clean card above the browser.
    if (area == MainArea::cleanAlone || !m_report.isVolume()) {
        if (QWidget *clean = cleanCard())
            m_main->addWidget(clean);
    }
    if (area == MainArea::browser) {
        // The browser is made from a reference to these inputs and may use their callbacks long
        // after this call, so a member holds them and not a local variable.
        m_browserInputs.reset(new FolderBrowserInputs { m_stores, [this] { return crumbs(); }, m_report.isVolume(),
                                                        [overview = &m_stores.overview] {
                                                            // This only tells the store; the area changes when
                                                            // the store's signal brings refreshMainArea() back
                                                            // here.
                                                            overview->goBack(0);
                                                        } });
        m_main->addWidget(m_parts.folderBrowser(*m_browserInputs), 1);
        return;
    }
    // Takes up the spare height, so the clean card stays at the top.
    m_main->addStretch(1);
}

// Only watches: the event is passed on in every case. Qt sends a resize event after the geometry
// has changed, so the height read here is the new one.
bool ReportView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_cards)
        m_cards->setMinimumAreaHeight(m_scroll->viewport()->height());
    return QWidget::eventFilter(watched, event);
}

// Starts or ends the loop only when the need changes. From one drive report to the next, wanted
// and has_value() are both true and the loop runs on; a change to a report without drive capacity
// ends it.
void ReportView::keepCapacityFresh()
{
    const bool wanted = m_report.hasDriveCapacity();
    if (wanted == m_capacityLoop.has_value())
        return;
    if (!wanted) {
        m_stores.capacity.endKeepingFresh(*m_capacityLoop);
        m_capacityLoop.reset();
        return;
    }
    // Reads only while the window can be seen.
    QPointer<ReportView> self(this);
    // The store keeps this function, so it holds a QPointer and answers false once the view is
    // gone. Qt still counts a minimised window as visible, which is why that is tested separately.
    m_capacityLoop = m_stores.capacity.keepFresh([self] {
        const QWidget *window = self ? self->window() : nullptr;
        return window && window->isVisible() && !window->isMinimized();
    });
}

} // namespace sorvik

#include "moc_ReportView.cpp"
