/*
 * Runs the Apps page: it picks what fills the page (the browser, a message or the busy look),
 * starts and gives up loads, and opens the uninstall sheet. Store signals lead to refresh(), which
 * redraws from the stores' present state, and then to followTriggers(), which loads again only if
 * something a load depends on has changed. Loads run only while the page is shown, the engine is
 * ready and no job is running. An uninstall first loads the details of its apps and opens the
 * sheet when they arrive.
 */
#include "Disk_Sorvik/apps/AppsView.h"

#include "Disk_Sorvik/apps/AppDetailPane.h"
#include "Disk_Sorvik/apps/AppsLabels.h"
#include "Disk_Sorvik/apps/AppsTable.h"
#include "Disk_Sorvik/apps/AppsTableModel.h"
#include "Disk_Sorvik/apps/LeftoversView.h"
#include "Disk_Sorvik/apps/UninstallBar.h"
#include "Disk_Sorvik/apps/UninstallSheet.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "SorvikKit/apps/AppsStore.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/ChoiceGroup.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SearchEdit.h"
#include "SorvikUI/files/AppIcons.h"
#include "SorvikUI/states/PageMessage.h"
#include "SorvikUI/theme/Theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kTableMinimum = AppsTable::kMinimumWidth;
// The detail pane keeps at least this much of the browser.
constexpr int kDetailReserve = 261;

// One segment of the page picker: the chosen one filled with the accent, the other raised on the canvas.
class Segment : public QToolButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QToolButton(parent)
    {
        setText(title);
        setCheckable(true);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setFocusPolicy(Qt::StrongFocus);
        PointerCursor::apply(this);
    }

    QSize sizeHint() const override
    {
        // Leaves 12 pixels beside the text on each side and 5 above and below: a text 50 wide and
        // 16 high asks for 74 by 26.
        return { fontMetrics().horizontalAdvance(text()) + 24, fontMetrics().height() + 10 };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Look look = lookOf(this);
        // The half pixel puts the one-pixel outline on pixel centres, so its straight edges stay
        // sharp and inside the widget.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // QColor::darker() with a factor below 100 lightens: 70 makes the line brighter on a dark
        // canvas, 110 slightly darker on a light one.
        painter.setPen(isChecked() ? Qt::NoPen
                                   : QPen(Theme::canvasLine.resolve(look).darker(look == Look::dark ? 70 : 110)));
        painter.setBrush(isChecked() ? Theme::accent.resolve(look) : Theme::canvasRaised.resolve(look));
        painter.drawRoundedRect(area, 6, 6);
        // The focus ring lies one pixel inside the edge, with its radius reduced from 6 to 5 to
        // follow the corner.
        if (hasFocus()) {
            painter.setPen(QPen(Theme::accent.resolve(look), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 5, 5);
        }
        painter.setPen(isChecked() ? QColor(Qt::white) : Theme::ink.resolve(look));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QToolButton *segment(const QString &title, QWidget *parent)
{
    return new Segment(title, parent);
}

} // namespace

// The order matters: the page stack has to exist before the message and the browser, which are
// made as its children, and all widgets before connectStores() and refresh(), which use them. No
// load starts here; the first one waits for showEvent().
AppsView::AppsView(Stores stores, std::shared_ptr<RunningApps> running, QWidget *parent)
    : QWidget(parent)
    , m_scan(stores.scan)
    , m_engine(stores.engine)
    , m_jobs(stores.jobs)
    , m_apps(stores.apps)
    , m_cleanup(stores.cleanup)
    , m_clock(stores.clock)
    , m_running(std::move(running))
    , m_icons(new AppIcons(this))
    , m_model(new AppsTableModel(stores.apps, *m_icons, this))
{
    setObjectName(QStringLiteral("apps"));
    m_scanLine = new ScanProgressLine(m_scan, m_clock, this);
    auto *scanRow = new QWidget(this);
    auto *scanLayout = new QHBoxLayout(scanRow);
    scanLayout->setContentsMargins(20, 10, 20, 10);
    scanLayout->addWidget(m_scanLine);
    m_main = new PageStack(m_engine, m_scan, m_clock, this);
    m_message = new PageMessage(m_main);
    m_main->keep(m_message);
    m_main->keep(buildBrowser());
    // Connected once; showMessage() swaps the action behind the button with each message, and it
    // is empty for those without a button.
    connect(m_message->action(), &QPushButton::clicked, this, [this] {
        if (m_messageAction)
            m_messageAction();
    });
    m_barDivider = AppsLabels::divider(this);
    m_bar = new UninstallBar(
        m_apps, m_cleanup, m_jobs, [this] { uninstallChecked(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scanRow);
    layout->addWidget(m_main, 1);
    layout->addWidget(m_barDivider);
    layout->addWidget(m_bar);

    connectStores();
    refresh();
}

// The callbacks of runLoad() and loadForUninstall() hold a QPointer as well, so an answer that
// still arrives finds the view gone and does nothing.
AppsView::~AppsView()
{
    m_load.cancel();
    m_leftoversLoad.cancel();
}

QWidget *AppsView::buildHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    m_installedButton = segment(tr("Installed"), header);
    m_installedButton->setObjectName(QStringLiteral("apps.installed"));
    m_leftoversButton = segment(tr("Leftovers"), header);
    m_leftoversButton->setObjectName(QStringLiteral("apps.leftoversPage"));
    m_pages = new ChoiceGroup(header);
    m_pages->addButton(m_installedButton, int(Page::installed));
    m_pages->addButton(m_leftoversButton, int(Page::leftovers));
    // Chosen before the signal is connected, so setting up does not run setPage().
    m_pages->select(int(Page::installed));
    connect(m_pages, &ChoiceGroup::chosen, this, [this](int id) { setPage(Page(id)); });

    m_systemApps = new QCheckBox(tr("Show system apps"), header);
    m_systemApps->setObjectName(QStringLiteral("apps.systemApps"));
    connect(m_systemApps, &QCheckBox::toggled, this, [this](bool on) { m_apps.setShowsSystemApps(on); });

    m_search = new SearchEdit(header);
    m_search->setObjectName(QStringLiteral("apps.search"));
    m_search->setMaximumWidth(240);
    // One search text serves both lists, so it stays in force when the page is switched.
    // m_leftovers is made later, in buildBrowser(), which is fine as long as nothing sets the text
    // before then.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &search) {
        m_model->setSearch(search);
        m_leftovers->setSearch(search);
    });

    auto *pages = new QHBoxLayout;
    pages->setSpacing(2);
    pages->addWidget(m_installedButton);
    pages->addWidget(m_leftoversButton);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 8);
    row->setSpacing(16);
    row->addLayout(pages);
    row->addWidget(m_systemApps);
    row->addStretch(1);
    row->addWidget(m_search);
    return header;
}

QWidget *AppsView::buildBrowser()
{
    m_browser = new QWidget(m_main);
    // Made before the lists below it, so Tab meets the switch and the search field first.
    QWidget *header = buildHeader(m_browser);
    m_browserPages = new QStackedWidget(m_browser);

    m_splitter = new QSplitter(Qt::Horizontal, m_browserPages);
    m_splitter->setObjectName(QStringLiteral("apps.browser"));
    m_splitter->setAccessibleName(tr("Installed apps"));
    // Neither side can be dragged shut, so the table and the detail pane both stay in view.
    m_splitter->setChildrenCollapsible(false);
    m_table = new AppsTable(m_apps, *m_model, m_splitter);
    m_detail = new AppDetailPane(
        m_apps, m_jobs, [this] { uninstallSelected(); }, m_splitter);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_detail);
    // Extra width goes to the detail pane by default; until the divider is moved, eventFilter()
    // shares it out instead.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->installEventFilter(this);
    // Dragging the divider sends this signal while setSizes() does not, so the flag marks a choice
    // of the user.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_splitMoved = true; });
    m_leftovers = new LeftoversView(m_apps, m_cleanup, m_jobs, m_browserPages);
    // refreshBrowser() picks these by position: the splitter has to be 0 and the leftovers 1.
    m_browserPages->addWidget(m_splitter);
    m_browserPages->addWidget(m_leftovers);

    auto *column = new QVBoxLayout(m_browser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_browserPages, 1);
    return m_browser;
}

void AppsView::connectStores()
{
    // Draws first, then looks whether a load is due; a load that starts redraws through
    // setLoading().
    const auto changed = [this] {
        refresh();
        followTriggers();
    };
    for (auto signal :
         { &ScanStore::reportChanged, &ScanStore::jobChanged, &ScanStore::scopeChanged, &ScanStore::statusChanged })
        connect(&m_scan, signal, this, changed);
    connect(&m_engine, &EngineStore::stateChanged, this, changed);
    connect(&m_jobs, &JobCenter::runningChanged, this, changed);
    connect(&m_apps, &AppsStore::appsChanged, this, changed);
    connect(&m_apps, &AppsStore::showsSystemAppsChanged, this, changed);
    // Selection, details and ticks change only a part of the page and none of what a load depends
    // on, so they skip the full refresh and the triggers.
    connect(&m_apps, &AppsStore::selectionChanged, this, &AppsView::refreshBrowser);
    connect(&m_apps, &AppsStore::detailsChanged, this, &AppsView::refreshBrowser);
    connect(&m_apps, &AppsStore::checkedChanged, this, &AppsView::refreshBar);
    connect(&m_cleanup, &CleanupStore::kindChanged, this, &AppsView::refreshBar);
    connect(&m_cleanup, &CleanupStore::stateChanged, this, [this] {
        // The ticks go once an uninstall has ended, whatever its outcome.
        if (m_cleanup.kind() == CleanupStore::Kind::apps && !m_cleanup.isRunning())
            m_apps.clearChecked();
        refreshBar();
    });
}

// ---- what shows ---------------------------------------------------------------------------------

QWidget *AppsView::stateView() const
{
    return m_main->view();
}

AppsView::State AppsView::decide() const
{
    // Works out what the app list alone would show, then lets State::decide() weigh that against
    // the engine and the scan. A failure comes before a list, even one that still holds apps. A
    // reload with apps already listed keeps the browser up instead of turning busy; only an empty
    // list waits behind the indicator.
    PageRules<Shown> rules;
    if (m_apps.needsDriveScan())
        rules.overNoScan = Shown::needsDriveScan;
    Shown own = Shown::noApps;
    // An empty list says "No Apps" only once the engine answered it: a load given up because a long job
    // started leaves nothing to show yet, and the next load comes when the job ends.
    if ((m_isLoading || !m_apps.hasListed()) && m_apps.apps().empty() && !m_apps.failure())
        own = Shown::busy;
    else if (m_apps.failure())
        own = Shown::failed;
    else if (!m_apps.apps().empty())
        own = Shown::browser;
    return State::decide(m_engine.state(), PageScan::of(m_scan), own, rules);
}

void AppsView::refresh()
{
    m_shown = decide();
    // Leaving the failed state ends that failure, so the next one notes its own report in
    // showMessage().
    if (!m_shown.is(Shown::failed))
        m_failureDrawn = false;
    // The line above the page needs an earlier report: it tells of a new scan while older results
    // are in view. A first scan has none and does not show here.
    m_scanLine->parentWidget()->setVisible(m_scan.report() && m_scan.job().is(ScanJob::Kind::scanning));
    // The message gets its text before the stack shows it, so the former state's words do not
    // appear.
    if (!m_shown.is(Shown::browser))
        showMessage();
    m_main->show(m_shown,
                 [this] { return m_shown.is(Shown::browser) ? m_browser : static_cast<QWidget *>(m_message); });
    refreshBrowser();
    refreshBar();
}

void AppsView::showMessage()
{
    const QString scopeTitle = qtText(m_scan.scope().shownTitle());
    // Cleared first, so a state without a button cannot keep the action of the one before it.
    m_messageAction = nullptr;
    if (m_shown.kind == PageKind::noScan) {
        m_message->show(tr("No Scan Yet"), tr("Scan %1 first.").arg(scopeTitle), tr("Scan"));
        m_messageAction = [this] {
            m_scan.scan();
        };
    } else if (m_shown.is(Shown::needsDriveScan)) {
        m_message->show(
            tr("Apps Needs a Scan of the Whole Drive"),
            tr("Your apps are in the app folders and your home's data folders, outside %1.").arg(scopeTitle),
            tr("Scan %1").arg(qtText(ScanScope::drive().shownTitle())));
        // The scope is changed before the scan starts, so that the scan covers the drive and not
        // the scope that lacked the apps.
        m_messageAction = [this] {
            m_scan.select(ScanScope::drive(), false);
            m_scan.scan();
        };
    } else if (m_shown.is(Shown::failed)) {
        m_message->show(tr("Couldn’t Load Apps"), qtText(m_apps.failure().value_or("")), tr("Try Again"));
        // Asks again for the report the failure was drawn for, even when a newer one arrived since.
        if (!m_failureDrawn)
            m_failedFor = m_scan.report();
        // Further refreshes of the same failure leave m_failedFor as it is.
        m_failureDrawn = true;
        m_messageAction = [this] {
            m_apps.load(m_failedFor, m_scan.scope());
        };
    } else if (m_shown.is(Shown::noApps)) {
        m_message->show(tr("No Apps"), tr("No installed apps were found in %1.").arg(scopeTitle));
    } else {
        // Takes in the busy state and whatever else has no message of its own above.
        m_message->showBusy();
    }
    // The button's actions start a scan or a load, so it is disabled while the engine is not ready
    // or a job runs.
    m_message->action()->setEnabled(isFree());
}

// The shared views are made fresh when the state begins; a new message of the same state only changes
// its text.
void AppsView::refreshBrowser()
{
    const bool installed = m_page == Page::installed;
    m_pages->select(int(m_page));
    m_systemApps->setVisible(installed);
    {
        // Only shows the store's value. Without the blocker, setChecked() would send toggled and
        // write the value back to the store.
        const QSignalBlocker quiet(m_systemApps);
        m_systemApps->setChecked(m_apps.showsSystemApps());
    }
    m_search->setPrompt(installed ? tr("Apps") : tr("App IDs"));
    m_browserPages->setCurrentIndex(installed ? 0 : 1);

    // An id the store no longer lists gives null, and the detail pane is then handed no app.
    const InstalledApp *selected = m_apps.selected() ? m_apps.app(*m_apps.selected()) : nullptr;
    std::optional<AppDetails> details;
    // Details of another app than the selected one are never shown for it.
    if (selected && m_apps.details() && m_apps.details()->app.path.display == selected->path.display)
        details = m_apps.details();
    m_detail->show(selected ? std::optional<InstalledApp>(*selected) : std::nullopt, std::move(details));
}

bool AppsView::showsBar() const
{
    // Ticks belong to the installed list, so the leftovers page never shows this bar. It also
    // stays up without ticks while there is an app deletion to show, as the ticks are cleared when
    // an uninstall ends.
    return m_page == Page::installed &&
        (!m_apps.checked().empty() || DeletionBar::showsDeletion(m_cleanup, CleanupStore::Kind::apps));
}

void AppsView::refreshBar()
{
    const bool shows = showsBar();
    m_barDivider->setVisible(shows);
    m_bar->setVisible(shows);
}

void AppsView::setPage(Page page)
{
    if (page == m_page)
        return;
    // Set before the calls below, which all read it. The leftovers trigger contains the page, so
    // entering the leftovers starts their load, and going back cancels it.
    m_page = page;
    refreshBrowser();
    refreshBar();
    followTriggers();
}

void AppsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    limitTable();
}

// At a page width of 1000 the table may grow to 739, which is 1000 less 261. At 500 that would
// leave 239, below the minimum, so 300 holds.
void AppsView::limitTable()
{
    // The table keeps at least its minimum and leaves the detail pane its share.
    m_table->setMaximumWidth(std::max(kTableMinimum, width() - kDetailReserve));
}

bool AppsView::eventFilter(QObject *watched, QEvent *event)
{
    // Until the user moves the divider, a little over half the browser's width goes to the table.
    if (watched == m_splitter && event->type() == QEvent::Resize && !m_splitMoved) {
        const int width = m_splitter->width();
        // A width of 1000 gives the table 550 and the details 450. At 570 the 313 from the
        // percentage is cut to 309 to keep the reserve; at 400 the 220 is raised to 300. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp requires.
        const int table = std::clamp(width * 55 / 100, kTableMinimum, std::max(kTableMinimum, width - kDetailReserve));
        m_splitter->setSizes({ table, width - table });
    }
    // The event is passed on, since the splitter still has to handle its own resize.
    return QWidget::eventFilter(watched, event);
}

// ---- loading ------------------------------------------------------------------------------------

bool AppsView::isFree() const
{
    // The one condition for starting anything: loads, the message's button and the triggers all go
    // by it.
    return m_engine.state().kind == EngineStore::State::Kind::Ready && m_jobs.isIdle();
}

// Gathers what a load depends on into one comparable value. The extra flag is what differs between
// the two: showing system apps for the list, being on the leftovers page for the leftovers.
AppsView::Trigger AppsView::trigger(bool extra) const
{
    const auto &report = m_scan.report();
    return { report ? report->scanId : std::nullopt, m_scan.scope(), isFree(), extra };
}

// Being free is part of the trigger, so a job that starts changes it and the load is given up;
// when the job ends it changes again and the load runs anew. Signals that alter none of its parts
// start nothing.
void AppsView::followTriggers()
{
    if (!m_active)
        return;
    if (const Trigger load = trigger(m_apps.showsSystemApps()); load != m_loadTrigger) {
        // Stored before the load runs, so a store signal that leads back here during the load
        // finds the trigger unchanged and does not start a second one.
        m_loadTrigger = load;
        runLoad();
    }
    if (const Trigger leftovers = trigger(m_page == Page::leftovers); leftovers != m_leftoversTrigger) {
        m_leftoversTrigger = leftovers;
        runLeftovers();
    }
}

void AppsView::runLoad()
{
    m_load.cancel();
    // Numbers each attempt, also one that ends at once because the page is not free, so the
    // callback of an older load no longer counts.
    const int run = ++m_loadRun;
    if (!isFree())
        return setLoading(false);
    setLoading(true);
    QPointer<AppsView> self(this);
    // If load 3 reports its end after load 4 has begun, the numbers differ and the page stays busy
    // until 4 is done.
    m_load = m_apps.load(m_scan.report(), m_scan.scope(), [self, run] {
        if (self && self->m_loadRun == run)
            self->setLoading(false);
    });
}

void AppsView::runLeftovers()
{
    // The old load is given up in any case; a new one needs the leftovers page, a free engine, a
    // report and a scan that covers the apps.
    m_leftoversLoad.cancel();
    if (m_page == Page::leftovers && isFree() && m_scan.report() && !m_apps.needsDriveScan())
        m_leftoversLoad = m_apps.loadLeftovers();
}

void AppsView::setLoading(bool loading)
{
    // Redraws only on a real change, so callers may set the same value repeatedly.
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    refresh();
}

void AppsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    limitTable();
    // Has to be set before followTriggers(), which returns at once on an inactive page.
    m_active = true;
    // Forgotten triggers differ from any new one, so each showing of the page loads again even if
    // nothing has changed.
    m_loadTrigger.reset();
    m_leftoversTrigger.reset();
    followTriggers();
}

void AppsView::hideEvent(QHideEvent *event)
{
    // Leaving the page gives up its loads; their answers are dropped.
    m_active = false;
    m_load.cancel();
    m_leftoversLoad.cancel();
    // A callback that still comes finds another number and is ignored, which is why the busy state
    // is ended here by hand.
    m_loadRun++;
    setLoading(false);
    QWidget::hideEvent(event);
}

// ---- uninstalling -------------------------------------------------------------------------------

void AppsView::uninstallChecked()
{
    std::vector<std::string> ids;
    // Goes through the list rather than the ticks, so the ids come in the store's order and a tick
    // whose app is no longer listed is left out.
    for (const auto &app : m_apps.apps()) {
        if (m_apps.checked().contains(app.id()))
            ids.push_back(app.id());
    }
    loadForUninstall(std::move(ids));
}

void AppsView::uninstallSelected()
{
    const auto &selected = m_apps.selected();
    // The selection can name an app the store no longer lists; nothing is loaded for it then.
    if (!selected || !m_apps.app(*selected))
        return;
    loadForUninstall({ *selected });
}

// Both ways to uninstall meet here. The sheet is built from the loaded details, so it can only
// open in the callback, by which time the view may be gone.
void AppsView::loadForUninstall(std::vector<std::string> ids)
{
    QPointer<AppsView> self(this);
    m_apps.loadUninstallDetails(ids, [self] {
        // Details that did not all arrive open nothing; the store says why.
        if (self && !self->m_apps.uninstallDetails().empty())
            self->presentSheet();
    });
}

UninstallSheet *AppsView::sheet() const
{
    return m_sheet;
}

void AppsView::presentSheet()
{
    // Only one sheet at a time: details that arrive while one is up do not open another.
    if (m_sheet)
        return;
    m_sheet = new UninstallSheet(m_apps.uninstallDetails(), m_cleanup, m_jobs, m_running, this);
    // The sheet deletes itself when closed, so the view does not have to. Being window-modal, it
    // blocks only the window it belongs to.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->open();
}

} // namespace sorvik

#include "moc_AppsView.cpp"
