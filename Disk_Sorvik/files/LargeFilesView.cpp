/*
 * Draws the page from the state of several stores: nearly every store signal leads to one refresh,
 * which works out afresh what should be visible. The refresh settles the progress line, then the
 * content, then the deletion bar, the list's details and the message button. Content is rebuilt
 * only when its state or key changes; otherwise the existing widgets are updated in place.
 * Pointers to parts of the content are therefore valid only until the next replacement, and are
 * cleared just before it. Loading is separate: it happens when the page is shown and when the
 * report changes while it is visible.
 */
#include "Disk_Sorvik/files/LargeFilesView.h"

#include "Disk_Sorvik/files/LargeFilesBar.h"
#include "Disk_Sorvik/files/LargeFilesFilters.h"
#include "Disk_Sorvik/files/LargeFilesTable.h"
#include "Disk_Sorvik/files/ScanStateViews.h"
#include "Disk_Sorvik/frame/DeletionBar.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SlotContent.h"
#include "SorvikUI/theme/Typography.h"
#include "shared/text/Format.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// A widget inside the given margins.
QWidget *inset(QWidget *content, int left, int top, int right, int bottom)
{
    // The frame has no parent until the caller adds it to a layout, and it becomes the parent of
    // content. Hiding the frame hides the margins too, which refreshList() uses for the banner.
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(left, top, right, bottom);
    column->addWidget(content);
    return frame;
}

} // namespace

// The bar is given m_actions because the actions parameter has already been moved from by then;
// this relies on m_actions being declared before m_bar.
LargeFilesView::LargeFilesView(ScanStore &scan, EngineStore &engine, JobCenter &jobs, AccessStore &access,
                               LargeFilesStore &large, CleanupStore &cleanup, const Clock &clock, FileActions actions,
                               QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_engine(engine)
    , m_clock(clock)
    , m_jobs(jobs)
    , m_access(access)
    , m_large(large)
    , m_cleanup(cleanup)
    , m_actions(std::move(actions))
    , m_lineSlot(new QVBoxLayout)
    , m_content(new PageStack(engine, scan, clock, this))
    , m_divider(new QFrame(this))
    , m_bar(new LargeFilesBar(large, cleanup, jobs, m_actions, this))
{
    setObjectName(QStringLiteral("largeFiles"));
    setAccessibleName(tr("Large Files"));
    m_lineSlot->setContentsMargins(0, 0, 0, 0);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setForegroundRole(QPalette::Mid);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_lineSlot);
    column->addWidget(m_content, 1);
    column->addWidget(m_divider);
    column->addWidget(m_bar);

    // One handler serves all these signals, since refresh() reads the stores itself and needs no
    // word of what changed. Only a new report has its own slot, as it may also have to load.
    const auto changed = [this] {
        refresh();
    };
    connect(&scan, &ScanStore::reportChanged, this, &LargeFilesView::reportChanged);
    connect(&scan, &ScanStore::scopeChanged, this, changed);
    connect(&scan, &ScanStore::jobChanged, this, changed);
    connect(&scan, &ScanStore::statusChanged, this, changed);
    connect(&engine, &EngineStore::stateChanged, this, changed);
    connect(&jobs, &JobCenter::runningChanged, this, changed);
    connect(&access, &AccessStore::statusChanged, this, changed);
    connect(&large, &LargeFilesStore::changed, this, changed);
    connect(&cleanup, &CleanupStore::stateChanged, this, changed);
    connect(&cleanup, &CleanupStore::kindChanged, this, changed);
    // Shows the stores' present state at once; until a signal arrives nothing else would fill the
    // page.
    refresh();
}

bool LargeFilesView::engineReady() const
{
    return m_engine.state().kind == EngineStore::State::Kind::Ready;
}

// ---- loading -----------------------------------------------------------------------------------

void LargeFilesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void LargeFilesView::reportChanged()
{
    // A hidden page puts off the load until showEvent(), which asks for whatever report is current
    // by then.
    if (isVisible())
        load();
    refresh();
}

void LargeFilesView::load()
{
    m_large.load(m_scan.report(), m_scan.scope());
}

// ---- what the page shows -----------------------------------------------------------------------

QWidget *LargeFilesView::contentView() const
{
    return m_content->view();
}

LargeFilesView::State LargeFilesView::currentState() const
{
    Content own = Content::nothing;
    // Loading counts only while there is neither a list nor a failure to show. A reload with an
    // earlier result still present stays on the list, so the table and its filters are not torn
    // down for a spinner.
    if (m_large.isLoading() && !m_large.result() && !m_large.failure())
        own = Content::loading;
    else if (m_large.failure())
        own = Content::failed;
    else if (m_large.result())
        own = Content::list;
    return State::decide(m_engine.state(), PageScan::of(m_scan), own);
}

// Tells apart contents that share a state but were built from different values, which nothing
// updates later. The list has an empty key because refreshList() keeps it current without a
// rebuild.
QString LargeFilesView::contentKey(const State &state) const
{
    // The "!" stands for the access banner: for a scope titled "Projects" the key goes from
    // "Projects!" to "Projects" when access is no longer missing, and the page is rebuilt without
    // the banner.
    if (state.kind == PageKind::noScan)
        return qtText(m_scan.scope().title()) + (m_access.status() == AccessStatus::notGranted ? "!" : "");
    if (state.is(Content::failed))
        return qtText(m_large.failure().value_or(""));
    return {};
}

void LargeFilesView::refresh()
{
    // The line appears only for a scan that runs while an earlier report exists.
    const bool scanning = m_scan.report() && m_scan.job().is(ScanJob::Kind::scanning);
    // Acts only when the line has to appear or go; further signals during the same scan leave the
    // existing widget in place.
    if (scanning != (m_progressLine != nullptr))
        replaceSlotContent(m_lineSlot, m_progressLine,
                           scanning ? ScanStateViews::progressLine(m_scan, m_clock) : nullptr);
    // Must come before the steps below: it sets m_state and the part pointers that refreshList()
    // and refreshControls() work on.
    showContent(currentState());
    // The bar stays after the last tick is gone for as long as there is a deletion of this kind to
    // show.
    const bool due = !m_large.checked().empty() || DeletionBar::showsDeletion(m_cleanup, CleanupStore::Kind::large);
    m_divider->setVisible(due);
    m_bar->setVisible(due);
    // The list state is chosen only when the store has a result, which refreshList() dereferences
    // without a test.
    if (m_state.is(Content::list))
        refreshList();
    refreshControls();
}

void LargeFilesView::showContent(const State &state)
{
    const QString key = contentKey(state);
    // Cleared before show() and not after it, because makeContent() runs inside show() and sets
    // the pointers of the parts it builds.
    if (!m_content->shows(state, key)) {
        // Parts of the content it replaces.
        m_filters = nullptr;
        m_summary = nullptr;
        m_table = nullptr;
        m_banner = nullptr;
        m_empty = nullptr;
        m_action = nullptr;
    }
    // makeContent() takes no argument and reads m_state, so the new state has to be stored before
    // show() calls it.
    m_state = state;
    m_content->show(
        state, [this] { return makeContent(); }, key);
}

QWidget *LargeFilesView::makeContent()
{
    if (m_state.kind == PageKind::noScan)
        return makeNoScan();
    // A page kind other than noScan and own that gets here is shown as a spinner, as is the first
    // list on its way.
    if (m_state.kind != PageKind::own || m_state.own == Content::loading)
        return ScanStateViews::spinner();
    switch (m_state.own) {
    case Content::failed: {
        auto *again = new ProminentButton(tr("Try Again"));
        again->setObjectName(QStringLiteral("largeFiles.tryAgain"));
        // Asks again for the report this failure was drawn for, even when a newer one arrived since.
        connect(again, &QPushButton::clicked, this,
                [this, report = m_scan.report()] { m_large.load(report, m_scan.scope()); });
        m_action = again;
        return ScanStateViews::message(QStringLiteral("largeFiles.failed"), tr("Large Files Failed"),
                                       qtText(m_large.failure().value_or("")), { again });
    }
    case Content::list:
        return makeList();
    case Content::loading:
    case Content::nothing:
        // Loading was answered above and is listed only so that the switch names each enumerator;
        // nothing leads to the blank widget below.
        break;
    }
    return new QWidget;
}

QWidget *LargeFilesView::makeNoScan()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The banner is created only if it is needed at this moment, so m_banner can stay null on this
    // page. A later change of access gives another key and with it a new page.
    if (m_access.status() == AccessStatus::notGranted) {
        m_banner = ScanStateViews::accessBanner();
        column->addWidget(inset(m_banner, 20, 20, 20, 0));
    }
    auto *scan = new ProminentButton(tr("Scan"));
    scan->setObjectName(QStringLiteral("largeFiles.scan"));
    connect(scan, &QPushButton::clicked, this, [this] { m_scan.scan(); });
    m_action = scan;
    column->addWidget(ScanStateViews::message(QStringLiteral("largeFiles.noScan"), tr("No Scan Yet"),
                                              tr("Scan %1 first.").arg(qtText(m_scan.scope().shownTitle())), { scan }),
                      1);
    return page;
}

// Builds the parts without their data; refresh() calls refreshList() right after, which fills in
// the summary and decides what is visible.
QWidget *LargeFilesView::makeList()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("largeFiles.list"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_filters = new LargeFilesFilters(m_large, m_jobs);
    column->addWidget(inset(m_filters, 20, 20, 20, 8));
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("largeFiles.summary"));
    // The summary can contain a folder's title, and plain text keeps characters such as "<" from
    // being read as markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setFont(Typography::font(TextStyle::callout));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_summary->setContentsMargins(20, 0, 20, 10);
    column->addWidget(m_summary);
    // Created in every case, unlike on the page without a scan, because the list is not rebuilt
    // when access changes; refreshList() shows or hides it.
    m_banner = ScanStateViews::accessBanner();
    column->addWidget(inset(m_banner, 20, 0, 20, 8));
    m_table = new LargeFilesTable(m_large, m_cleanup, m_jobs, m_actions);
    column->addWidget(m_table, 1);
    return page;
}

bool LargeFilesView::showsBanner() const
{
    if (m_access.status() == AccessStatus::notGranted)
        return true;
    const auto &report = m_scan.report();
    // The report's own hint counts even when access is no longer reported as missing, since the
    // list shown still comes from that report.
    return report && report->coverageDetails &&
        report->coverageDetails->accessHint == std::string(ScanReport::kFullDiskAccessRequired);
}

void LargeFilesView::refreshList()
{
    // Requires a result in the store; refresh() calls this only in the list state.
    const LargeItems &list = *m_large.result();
    const bool empty = list.items.empty();
    const LargeFilters &filters = m_large.filters();
    QString summary;
    if (m_scan.scope().kind == ScanScope::Kind::folder)
        summary = tr("In %1: ").arg(qtText(m_scan.scope().shownTitle()));
    summary += qtText(filters.folders ? Format::folders(list.total.count) : Format::files(list.total.count)) +
        QStringLiteral(" · ") + qtText(Format::bytes(list.total.allocatedBytes));
    // The 1,000 is part of the text and not read from the list; list.truncated decides only
    // whether the words are added.
    if (list.truncated > 0)
        summary += tr(" · the largest 1,000 shown");
    m_summary->setText(summary);
    m_summary->setVisible(!empty);
    // The parent is the frame made by inset(), so a hidden banner leaves no gap.
    m_banner->parentWidget()->setVisible(showsBanner());
    m_table->setVisible(!empty);

    // The empty message says which filters let nothing through; it changes with them.
    const QString sentence = qtText(filters.emptyMessage());
    // The label is looked up by object name. If no label has that name, message is null and the
    // empty message is built anew on each refresh.
    auto *message = m_empty ? m_empty->findChild<QLabel *>(QStringLiteral("message.text")) : nullptr;
    // Drops the old message when there are rows again or when its sentence no longer fits the
    // filters; if neither holds it is kept, and its button with it.
    if (!empty || !message || message->text() != sentence) {
        if (m_empty) {
            // Deletion is deferred because this can run during the click of the Reset Filters
            // button inside m_empty, which must outlive its own signal. m_action points to that
            // button and is cleared too.
            m_empty->deleteLater();
            m_empty = nullptr;
            m_action = nullptr;
        }
    }
    if (empty && !m_empty) {
        auto *reset = new QPushButton(tr("Reset Filters"));
        reset->setObjectName(QStringLiteral("largeFiles.resetFilters"));
        PointerCursor::apply(reset);
        connect(reset, &QPushButton::clicked, this, [this] { m_large.resetFilters(); });
        m_action = reset;
        m_empty =
            ScanStateViews::message(QStringLiteral("largeFiles.nothing"), tr("Nothing Matches"), sentence, { reset });
        // The cast relies on the current content being the page from makeList(), whose layout is a
        // QVBoxLayout. The message takes the stretch that the hidden table leaves free.
        static_cast<QVBoxLayout *>(contentView()->layout())->addWidget(m_empty, 1);
    }
}

void LargeFilesView::refreshControls()
{
    // A spinner and a list with rows have no message button.
    if (!m_action)
        return;
    // Needed by each of the three buttons; on the page without a scan and on the failure page the
    // engine must be ready as well.
    const bool idle = m_jobs.isIdle();
    // Reset Filters and Try Again wait only for the running job; Scan also for the engine.
    if (m_state.kind == PageKind::noScan || m_state.is(Content::failed))
        m_action->setEnabled(idle && engineReady());
    else
        m_action->setEnabled(idle);
}

} // namespace sorvik

#include "moc_LargeFilesView.cpp"
