/*
 * Builds a findings page and keeps it in step with the stores it refers to. Store signals take two
 * paths: triggerChanged() decides whether the area must be loaded again, and refresh() redraws
 * from what the stores hold now. Loads tied to the page start only while it is on screen, the
 * engine is ready and no job runs; hiding the page cancels them. state() turns engine, scan and
 * area into one state, from which refresh() picks the list or a message. The stores are held by
 * reference and must outlive the page.
 */
#include "Disk_Sorvik/devdata/FindingsAreaView.h"

#include "Disk_Sorvik/devdata/FindingsCleanBar.h"
#include "Disk_Sorvik/devdata/FindingsList.h"
#include "Disk_Sorvik/devdata/UnlistedRow.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "Disk_Sorvik/frame/ScanProgressLine.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/states/PageMessage.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/FileManager.h"
#include "shared/text/Format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// A plain frame line takes the foreground colour, so the Mid role sets its shade.
QWidget *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

FindingsAreaView::FindingsAreaView(Stores stores, FindingsAreaCopy copy, ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_copy(std::move(copy))
{
    setObjectName(m_copy.identifier);
    setWindowTitle(m_copy.navigationTitle);
    setAccessibleName(m_copy.navigationTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_progressLine = buildProgressLine();
    column->addWidget(m_progressLine);

    m_stack = new PageStack(m_stores.engine, m_stores.scan, m_stores.clock);
    m_message = new PageMessage;
    connect(m_message->action(), &QPushButton::clicked, this, &FindingsAreaView::messagePressed);
    m_list = new FindingsList(std::move(showInFiles));
    // The list knows a finding only by its path text, so the finding is looked up among all of the
    // area's by display path. The first match is toggled; a path that is no longer there does
    // nothing.
    connect(m_list, &FindingsList::toggled, this, [this](const QString &path) {
        for (const Finding &finding : m_stores.area.allFindings())
            if (finding.path.display == path.toStdString())
                return m_stores.area.toggle(finding);
    });
    // buildList() puts m_list into its layout, so the list has to exist by now.
    m_listPage = buildList();
    m_stack->keep(m_message);
    m_stack->keep(m_listPage);
    column->addWidget(m_stack, 1);

    m_divider = divider();
    column->addWidget(m_divider);
    m_bar = new FindingsCleanBar(m_stores.area, m_stores.jobs, m_copy.identifier);
    column->addWidget(m_bar);

    FindingsAreaStore &area = m_stores.area;
    ScanStore &scan = m_stores.scan;
    connect(&area, &FindingsAreaStore::changed, this, &FindingsAreaView::refresh);
    connect(&area.cleanup(), &CleanupStore::stateChanged, this, &FindingsAreaView::refresh);
    connect(&area.cleanup(), &CleanupStore::kindChanged, this, &FindingsAreaView::refresh);
    // Qt calls slots in the order they were connected, so for a signal wired to both,
    // triggerChanged() starts or drops the load before refresh() reads m_loading. A scope change
    // needs no refresh() of its own here: triggerChanged() ends with one when the trigger differs.
    for (auto signal : { &ScanStore::reportChanged, &ScanStore::scopeChanged, &ScanStore::jobChanged })
        connect(&scan, signal, this, &FindingsAreaView::triggerChanged);
    for (auto signal : { &ScanStore::reportChanged, &ScanStore::jobChanged, &ScanStore::statusChanged })
        connect(&scan, signal, this, &FindingsAreaView::refresh);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &FindingsAreaView::triggerChanged);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &FindingsAreaView::refresh);
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &FindingsAreaView::triggerChanged);
    connect(&m_stores.jobs, &JobCenter::runningChanged, this, &FindingsAreaView::refresh);
    refresh();
}

FindingsAreaView::~FindingsAreaView()
{
    m_handle.cancel();
}

QWidget *FindingsAreaView::buildProgressLine()
{
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(20, 10, 20, 10);
    row->addWidget(new ScanProgressLine(m_stores.scan, m_stores.clock));
    return holder;
}

// Also creates m_bucket, m_safe and m_unlisted, which refresh() writes to; the two header labels
// stay blank until then.
QWidget *FindingsAreaView::buildList()
{
    auto *page = new QWidget;
    page->setObjectName(m_copy.identifier + QStringLiteral(".findings"));
    page->setAccessibleName(m_copy.header);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 20, 0);
    header->setSpacing(10);
    header->addWidget(new ThemedLabel(m_copy.header, TextStyle::title2, Theme::ink));
    m_bucket = new ThemedLabel({}, TextStyle::body, Theme::ink);
    m_safe = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    header->addWidget(m_bucket);
    header->addWidget(new ThemedLabel(QStringLiteral("\u00B7"), TextStyle::body, Theme::inkSecondary));
    header->addWidget(m_safe);
    header->addStretch();
    column->addLayout(header);
    auto *list = new QVBoxLayout;
    list->setContentsMargins(12, 0, 12, 0);
    list->addWidget(m_list);
    column->addLayout(list, 1);
    m_unlisted = new UnlistedRow;
    column->addWidget(m_unlisted);
    return page;
}

QString FindingsAreaView::scopeText(const ScanScope &scope)
{
    // The whole-drive scan reads the user's home on this system.
    if (scope.kind == ScanScope::Kind::drive)
        return QStringLiteral("Home");
    return qtText(scope.shownTitle());
}

// Decides both whether a load may start and whether the message's button can be pressed.
bool FindingsAreaView::isFree() const
{
    return m_stores.engine.state().kind == EngineStore::State::Kind::Ready && m_stores.jobs.isIdle();
}

// Gathers what a load depends on. Two equal triggers mean that nothing relevant changed and no new
// load is needed; without a report the scan id is empty.
FindingsAreaView::Trigger FindingsAreaView::trigger() const
{
    const std::optional<ScanReport> &report = m_stores.scan.report();
    return { report ? report->scanId : std::nullopt, m_stores.scan.scope(), isFree() };
}

// A repeated show event while the page already counts as on screen is ignored. Otherwise the old
// trigger is dropped, so the comparison in triggerChanged() cannot match and each return to the
// page loads afresh.
void FindingsAreaView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_onScreen)
        return;
    m_onScreen = true;
    m_trigger.reset();
    triggerChanged();
}

void FindingsAreaView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // When a window is minimised Qt sends a hide event though isVisible() stays true; the page
    // then still counts as on screen and its load goes on.
    if (!m_onScreen || isVisible())
        return;
    m_onScreen = false;
    m_handle.cancel();
    // The load is cancelled, so the flag is cleared here; otherwise state() could keep reporting
    // loading for a page with nothing in it.
    if (m_loading) {
        m_loading = false;
        refresh();
    }
}

// Acts only on a real difference, so the many signals wired to it do not restart a running load.
// When a job starts, free turns false: the load is cancelled and none follows. When the job ends,
// free turns true, the trigger differs again and the area is loaded anew, also after a clean.
void FindingsAreaView::triggerChanged()
{
    if (!m_onScreen)
        return;
    const Trigger now = trigger();
    if (m_trigger == now)
        return;
    m_trigger = now;
    m_handle.cancel();
    m_loading = false;
    if (now.free)
        startLoad();
    refresh();
}

void FindingsAreaView::startLoad()
{
    // Each load gets its own number. If run 1 is replaced by run 2, a late callback of run 1 finds
    // m_run at 2 and returns, so it cannot clear the loading flag of run 2. The QPointer covers a
    // page deleted in the meantime.
    const std::uint64_t run = ++m_run;
    // Set before load() is called, so that a callback arriving during the call still leaves the
    // flag false.
    m_loading = true;
    QPointer<FindingsAreaView> self(this);
    m_handle = m_stores.area.load(m_stores.scan.report(), m_stores.scan.scope(), [self, run] {
        if (!self || self->m_run != run)
            return;
        self->m_loading = false;
        self->refresh();
    });
}

QWidget *FindingsAreaView::stateView() const
{
    return m_stack->view();
}

// Loading counts only when there are no sections and no failure to show, so a reload leaves the
// previous list or failure in place instead of flashing a busy view. A failure outranks sections
// that are still held. The result is only the page's own part; State::decide() weighs it against
// the engine and the scan.
FindingsAreaView::State FindingsAreaView::state() const
{
    const FindingsAreaStore &area = m_stores.area;
    Content own = Content::list;
    if (m_loading && area.sections().empty() && !area.failure())
        own = Content::loading;
    else if (area.failure())
        own = Content::failed;
    else if (area.sections().empty())
        own = Content::none;
    return State::decide(m_stores.engine.state(), PageScan::of(m_stores.scan), own);
}

// With no sections left the bar can still be needed, for a deletion of this area's kind that
// DeletionBar has to show.
bool FindingsAreaView::showsCleanBar() const
{
    const FindingsAreaStore &area = m_stores.area;
    if (!area.sections().empty())
        return true;
    return DeletionBar::showsDeletion(m_stores.area.cleanup(), area.kind());
}

// refresh() calls this for every state but the list, so anything that is not one of the page's own
// messages ends in the busy form. The object name is set anew each time, so no message keeps the
// name of the one before.
void FindingsAreaView::showMessage(const State &state)
{
    const ScanStore &scan = m_stores.scan;
    const QString scope = qtText(scan.scope().shownTitle());
    QString identifier;
    if (state.kind == PageKind::noScan) {
        m_message->show(QStringLiteral("No Scan Yet"), QStringLiteral("Scan %1 first.").arg(scope),
                        QStringLiteral("Scan"));
        identifier = m_copy.identifier + QStringLiteral(".noScan");
    } else if (state.is(Content::failed)) {
        m_message->show(m_copy.failureTitle, qtText(*m_stores.area.failure()), QStringLiteral("Try Again"));
    } else if (state.is(Content::none)) {
        m_message->show(m_copy.noneTitle, m_copy.noneMessage(scopeText(scan.scope())));
        identifier = m_copy.identifier + QStringLiteral(".none");
    } else {
        m_message->showBusy();
    }
    m_message->setObjectName(identifier);
    m_message->action()->setEnabled(isFree());
}

// The state is worked out again at the press, so the button acts on how things stand now, not on
// the text it was drawn with.
void FindingsAreaView::messagePressed()
{
    const State shown = state();
    if (shown.kind == PageKind::noScan)
        return m_stores.scan.scan();
    // Not tied to the page: it runs to its end even when the user leaves.
    if (shown.is(Content::failed))
        m_stores.area.load(m_failedFor, m_stores.scan.scope());
}

void FindingsAreaView::refresh()
{
    const State shown = state();
    const FindingsAreaStore &area = m_stores.area;
    // Shown for a scan that runs while an earlier report is there; during a first scan, with no
    // report yet, the line stays hidden.
    m_progressLine->setVisible(m_stores.scan.report() && m_stores.scan.job().is(ScanJob::Kind::scanning));
    if (shown.is(Content::failed))
        m_failedFor = m_stores.scan.report();
    if (shown.is(Content::list)) {
        // Only a running clean locks the ticks; during other jobs they can still be changed.
        const bool cleaning = m_stores.jobs.running() == JobCenter::Job::Cleanup;
        m_list->show(area.sections(), area.selection(), !cleaning);
        m_bucket->showText(qtText(Format::bytes(area.bucketBytes())));
        // An area without a safe total is shown as 0 bytes.
        const std::uint64_t safe = area.safeTotal() ? area.safeTotal()->allocatedBytes : 0;
        m_safe->showText(qtText(Format::bytes(safe) + " safe to clean"));
        m_unlisted->setVisible(area.unlisted().has_value());
        if (area.unlisted())
            m_unlisted->show(*area.unlisted());
    } else {
        showMessage(shown);
    }
    m_stack->show(shown, [this, list = shown.is(Content::list)] {
        return list ? m_listPage : static_cast<QWidget *>(m_message);
    });
    const bool bar = showsCleanBar();
    m_divider->setVisible(bar);
    m_bar->setVisible(bar);
}

} // namespace sorvik

#include "moc_FindingsAreaView.cpp"
