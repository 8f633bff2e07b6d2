/*
 * Builds the page from a status line, a body and a delete bar, and derives all three from the
 * stores. Each connected signal runs two paths: refresh redraws from the stores' present state,
 * and triggerMayHaveChanged posts runTask when the task's key differs from the last one, so that
 * the duplicates store is prepared again. Status line and body are compared by kind and by a text
 * key, which lets the standing widgets survive signals that change nothing in them. The pointers
 * to the menu, the button and the sets belong to the current body and are cleared before it is
 * replaced.
 */
#include "Disk_Sorvik/files/DuplicatesView.h"

#include "Disk_Sorvik/files/DeleteBar.h"
#include "Disk_Sorvik/files/DuplicateSets.h"
#include "Disk_Sorvik/files/ScanStateViews.h"
#include "Disk_Sorvik/files/SearchProgressLine.h"
#include "Disk_Sorvik/files/SearchingView.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/DuplicatesStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/ChoiceMenu.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SlotContent.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

QString bytes(std::uint64_t count)
{
    return qtText(Format::bytes(count));
}

} // namespace

DuplicatesView::DuplicatesView(ScanStore &scan, EngineStore &engine, JobCenter &jobs, CleanupStore &cleanup,
                               DuplicatesStore &duplicates, const Clock &clock, FileActions actions, QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_engine(engine)
    , m_clock(clock)
    , m_jobs(jobs)
    , m_cleanup(cleanup)
    , m_duplicates(duplicates)
    , m_actions(std::move(actions))
    , m_statusSlot(new QVBoxLayout)
    , m_body(new PageStack(engine, scan, clock, this))
    , m_divider(new QFrame(this))
    , m_bar(new DeleteBar(duplicates, cleanup, jobs, this))
{
    setObjectName(QStringLiteral("duplicates"));
    setAccessibleName(tr("Duplicates"));
    m_statusSlot->setContentsMargins(0, 0, 0, 0);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setForegroundRole(QPalette::Mid);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_statusSlot);
    column->addWidget(m_body, 1);
    column->addWidget(m_divider);
    column->addWidget(m_bar);

    const auto changed = [this] {
        refresh();
        triggerMayHaveChanged();
    };
    connect(&scan, &ScanStore::reportChanged, this, changed);
    connect(&scan, &ScanStore::scopeChanged, this, changed);
    connect(&scan, &ScanStore::jobChanged, this, changed);
    connect(&scan, &ScanStore::statusChanged, this, changed);
    connect(&engine, &EngineStore::stateChanged, this, changed);
    connect(&jobs, &JobCenter::runningChanged, this, changed);
    connect(&cleanup, &CleanupStore::stateChanged, this, changed);
    connect(&cleanup, &CleanupStore::kindChanged, this, changed);
    connect(&duplicates, &DuplicatesStore::resultChanged, this, changed);
    connect(&duplicates, &DuplicatesStore::stateChanged, this, changed);
    // Draws the first body at once; preparing the store waits for showEvent.
    refresh();
}

QString DuplicatesView::placeName(const ScanScope &scope)
{
    return scope.kind == ScanScope::Kind::drive ? tr("Home") : qtText(scope.shownTitle());
}

// ---- the page's task ---------------------------------------------------------------------------

DuplicatesView::Trigger DuplicatesView::trigger() const
{
    // The third field is true only with a ready engine and no running job, so the end of a job
    // changes the key and has the store prepared again.
    const auto &report = m_scan.report();
    return { report ? report->scanId : std::nullopt, m_scan.scope(), engineReady() && m_jobs.isIdle(),
             m_duplicates.minSizeBytes() };
}

bool DuplicatesView::engineReady() const
{
    return m_engine.state().kind == EngineStore::State::Kind::Ready;
}

void DuplicatesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Forgetting the last key makes every showing prepare the store, even if nothing changed while
    // the page was hidden.
    m_trigger.reset();
    triggerMayHaveChanged();
}

void DuplicatesView::triggerMayHaveChanged()
{
    // Changes on a hidden page are not recorded; showEvent makes up for them.
    if (!isVisible())
        return;
    const Trigger now = trigger();
    if (m_trigger == now)
        return;
    // The newest key is recorded even when a task is already waiting. Several changes in one turn
    // of the event loop thus share one task, which reads the stores only when it runs.
    m_trigger = now;
    // Like a task started for the new key: it runs after the change that started it has settled.
    if (m_taskPosted)
        return;
    m_taskPosted = true;
    // With this page as context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &DuplicatesView::runTask);
}

void DuplicatesView::runTask()
{
    // Cleared before prepare, so that a change prepare itself sets off can post the next task.
    m_taskPosted = false;
    // Engine and jobs are read again, as they may have changed since the task was posted. Nothing
    // is lost by returning: once both are free, the key differs and posts a new task.
    if (!engineReady() || !m_jobs.isIdle())
        return;
    m_duplicates.prepare(m_scan.report(), m_scan.scope());
}

// ---- what the page shows -----------------------------------------------------------------------

QWidget *DuplicatesView::bodyView() const
{
    return m_body->view();
}

DuplicatesView::State DuplicatesView::currentState() const
{
    PageRules<Body> rules;
    rules.scanningOverReport = true;
    rules.failed = FailedScan::never;
    // A result comes before a running search: a repeated search leaves the old sets in place and
    // shows up in the status line instead.
    if (m_duplicates.result())
        rules.overScan = Body::results;
    else if (m_duplicates.isSearching())
        rules.overScan = Body::searching;
    return State::decide(m_engine.state(), PageScan::of(m_scan), m_duplicates.failure() ? Body::failed : Body::firstRun,
                         rules);
}

DuplicatesView::Status DuplicatesView::currentStatus() const
{
    // Without an answer the body itself tells of a search or a failure, so a line above it would
    // say it twice.
    if (!m_duplicates.result())
        return Status::none;
    // The order is a ranking: a running scan hides a running search, and either hides the failure
    // of an earlier search.
    if (m_scan.job().is(ScanJob::Kind::scanning))
        return Status::scanning;
    if (m_duplicates.isSearching())
        return Status::searching;
    return m_duplicates.failure() ? Status::failure : Status::none;
}

bool DuplicatesView::barIsDue() const
{
    const auto &result = m_duplicates.result();
    if (result && !result->groups.empty())
        return true;
    // Keeps the bar up for a deletion of duplicates even when the answer has no sets left to
    // offer.
    return DeletionBar::showsDeletion(m_cleanup, CleanupStore::Kind::duplicates);
}

void DuplicatesView::refresh()
{
    showStatus(currentStatus());
    showBody(currentState());
    const bool due = barIsDue();
    m_divider->setVisible(due);
    m_bar->setVisible(due);
    // Has to follow showBody, which sets m_state and, through makeBody, the menu and button this
    // call enables or disables.
    refreshControls();
}

void DuplicatesView::showStatus(Status status)
{
    // Only the failure line carries text of its own, so only it needs a key. currentStatus returns
    // failure just when the store has one, which makes the dereference valid.
    const QString key = status == Status::failure ? qtText(*m_duplicates.failure()) : QString();
    // The same kind with the same text keeps its widget; otherwise each store signal would rebuild
    // a running progress line.
    if (m_statusView && status == m_status && key == m_statusKey)
        return;
    m_status = status;
    m_statusKey = key;
    QWidget *line = nullptr;
    if (status == Status::scanning) {
        line = ScanStateViews::progressLine(m_scan, m_clock);
    } else if (status == Status::searching) {
        line = new SearchProgressLine(m_duplicates.progress(), [this] { m_duplicates.stop(); });
    } else if (status == Status::failure) {
        auto *label = new QLabel(key);
        label->setObjectName(QStringLiteral("duplicates.failure"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setContentsMargins(20, 10, 20, 10);
        line = label;
    }
    replaceSlotContent(m_statusSlot, m_statusView, line);
}

QString DuplicatesView::bodyKey(const State &state) const
{
    // The size is part of the key wherever the body's sentence names it. A minimum of 1000000 at
    // "Home" gives "1000000Home" for the first run and "none 1000000Home" for an empty answer, so
    // a new size or scope rebuilds the sentence.
    const QString size = QString::number(m_duplicates.minSizeBytes());
    if (state.kind == PageKind::noScan)
        return qtText(m_scan.scope().title());
    if (state.kind != PageKind::own)
        return {};
    switch (state.own) {
    case Body::results:
        // All answers with sets share one key. DuplicateSets follows the store by itself, so a new
        // answer keeps the widget along with its split and selection.
        return m_duplicates.result()->groups.empty() ? QStringLiteral("none ") + size + placeName(m_scan.scope())
                                                     : QStringLiteral("sets");
    case Body::failed:
        return qtText(m_duplicates.failure().value_or(""));
    case Body::firstRun:
        return size + placeName(m_scan.scope());
    case Body::searching:
        // The searching body is given the store's progress object, so its key stays empty and the
        // view stands for the whole search.
        break;
    }
    return {};
}

void DuplicatesView::showBody(const State &state)
{
    const QString key = bodyKey(state);
    // Asks with the same state and key that show gets below. The pointers are cleared before show
    // because makeBody, called from there, sets them anew; clearing them afterwards would lose the
    // new widgets, and not clearing them would leave refreshControls with pointers into the old
    // body.
    if (!m_body->shows(state, key)) {
        // Parts of the body it replaces.
        m_sizeMenu = nullptr;
        m_action = nullptr;
        m_sets = nullptr;
    }
    // Must be set before show, since makeBody takes no argument and picks the body from m_state.
    m_state = state;
    m_body->show(
        state, [this] { return makeBody(); }, key);
}

QWidget *DuplicatesView::makeBody()
{
    if (m_state.kind == PageKind::loading)
        return ScanStateViews::spinner();
    if (m_state.kind == PageKind::noScan) {
        auto *scan = new ProminentButton(tr("Scan"));
        scan->setObjectName(QStringLiteral("duplicates.scan"));
        connect(scan, &QPushButton::clicked, this, [this] { m_scan.scan(); });
        m_action = scan;
        return ScanStateViews::message(QStringLiteral("duplicates.noScan"), tr("No Scan Yet"),
                                       tr("Scan %1 first.").arg(qtText(m_scan.scope().shownTitle())), { scan });
    }
    switch (m_state.own) {
    case Body::results:
        return makeResults();
    case Body::searching:
        // This body leaves m_action null: its Stop is handled by the view and does not depend on
        // refreshControls.
        return new SearchingView(m_duplicates.progress(), [this] { m_duplicates.stop(); });
    case Body::failed: {
        auto *again = new ProminentButton(tr("Try Again"));
        again->setObjectName(QStringLiteral("duplicates.tryAgain"));
        // Searches again the report this failure was drawn for, even when a newer one arrived since.
        connect(again, &QPushButton::clicked, this,
                [this, report = m_scan.report()] { m_duplicates.findDuplicates(report); });
        m_action = again;
        return ScanStateViews::message(QStringLiteral("duplicates.failed"), tr("Search Failed"),
                                       qtText(m_duplicates.failure().value_or("")), { again });
    }
    // The first run leaves the switch and is built by the code below it.
    case Body::firstRun:
        break;
    }
    auto *find = new ProminentButton(tr("Find Duplicates"));
    find->setObjectName(QStringLiteral("duplicates.find"));
    find->setFont(Typography::font(TextStyle::title3));
    // Reads the report at the click, so it searches the newest one, whereas Try Again holds on to
    // the report it captured.
    connect(find, &QPushButton::clicked, this, [this] { m_duplicates.findDuplicates(m_scan.report()); });
    m_action = find;
    const QString sentence = tr("Looks for files of %1 or more with the same content in %2.")
                                 .arg(bytes(m_duplicates.minSizeBytes()), placeName(m_scan.scope()));
    return ScanStateViews::message(QStringLiteral("duplicates.firstRun"), tr("No Search Yet"), sentence,
                                   { makeSizePicker(), find });
}

QWidget *DuplicatesView::makeResults()
{
    // Runs only for Body::results, which currentState chooses only while the store has a result;
    // the unchecked access below relies on that.
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("duplicates.results"));
    auto *column = new QVBoxLayout(results);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(20, 20, 20, 0);
    menuRow->setSpacing(6);
    menuRow->addWidget(makeSizePicker());
    menuRow->addStretch(1);
    column->addLayout(menuRow);

    // For an empty answer m_sets stays null and a message takes the place of the list, with the
    // size menu still above it to try another minimum.
    if (!m_duplicates.result()->groups.empty()) {
        m_sets = new DuplicateSets(m_duplicates, m_jobs, m_actions);
        column->addWidget(m_sets, 1);
        return results;
    }
    column->addWidget(ScanStateViews::message(QStringLiteral("duplicates.none"), tr("No Duplicates"),
                                              tr("No files of %1 or more have the same content in %2.")
                                                  .arg(bytes(m_duplicates.minSizeBytes()), placeName(m_scan.scope()))),
                      1);
    return results;
}

QWidget *DuplicatesView::makeSizePicker()
{
    auto *picker = new QWidget;
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *title = new QLabel(tr("Minimum size"));
    QComboBox *menu = makeSizeMenu();
    title->setBuddy(menu);
    row->addWidget(title);
    row->addWidget(menu);
    return picker;
}

QComboBox *DuplicatesView::makeSizeMenu()
{
    auto *menu = new ChoiceMenu;
    menu->setObjectName(QStringLiteral("duplicates.minimumSize"));
    menu->setAccessibleName(tr("Minimum size"));
    menu->setToolTip(tr("Minimum size"));
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Sizes are stored and looked up as qulonglong, the type the chosen handler reads back.
    for (const std::uint64_t size : DuplicatesStore::kSizeChoices)
        menu->addItem(bytes(size), QVariant::fromValue<qulonglong>(size));
    // A stored size the menu does not offer shows no entry.
    menu->setCurrentIndex(menu->findData(QVariant::fromValue<qulonglong>(m_duplicates.minSizeBytes())));
    connect(menu, &ChoiceMenu::chosen, this,
            [this, menu](int index) { m_duplicates.setMinimumSize(menu->itemData(index).toULongLong()); });
    m_sizeMenu = menu;
    return menu;
}

void DuplicatesView::refreshControls()
{
    const bool idle = m_jobs.isIdle();
    if (m_sizeMenu) {
        // The minimum size cannot be changed while a job runs.
        m_sizeMenu->setEnabled(idle);
        // A body with sets keeps its menu when the size changes, as its key does not contain the
        // size, so the entry is taken from the store on each refresh.
        m_sizeMenu->setCurrentIndex(m_sizeMenu->findData(QVariant::fromValue<qulonglong>(m_duplicates.minSizeBytes())));
    }
    // The spinner, a running search and the results have no main button.
    if (!m_action)
        return;
    // Try Again follows the job centre alone; the others also wait for the engine.
    m_action->setEnabled(idle && (m_state.is(Body::failed) || engineReady()));
}

} // namespace sorvik

#include "moc_DuplicatesView.cpp"
