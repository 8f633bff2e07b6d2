#include "Disk_Sorvik/devdata/FindingsAreaView.h"

#include "Disk_Sorvik/devdata/FindingsCleanBar.h"
#include "Disk_Sorvik/devdata/FindingsList.h"
#include "Disk_Sorvik/devdata/UnlistedRow.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/channel/JobCenter.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/states/PageMessage.h"
#include "SorvikUI/states/ScanProgressLine.h"
#include "SorvikUI/states/ScanStateSlot.h"
#include "SorvikUI/theme/Theme.h"
#include "platform/FileManager.h"
#include "shared/text/Format.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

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

    m_stack = new QStackedLayout;
    m_message = new PageMessage;
    connect(m_message->action(), &QPushButton::clicked, this, &FindingsAreaView::messagePressed);
    m_list = new FindingsList(std::move(showInFiles));
    connect(m_list, &FindingsList::toggled, this, [this](const QString &path) {
        for (const Finding &finding : m_stores.area.allFindings())
            if (finding.path.display == path.toStdString())
                return m_stores.area.toggle(finding);
    });
    m_listPage = buildList();
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_listPage);
    column->addLayout(m_stack, 1);
    m_state = new ScanStateSlot(*m_stack, m_stores.engine, m_stores.scan, m_stores.clock);

    m_divider = divider();
    column->addWidget(m_divider);
    m_bar = new FindingsCleanBar(m_stores.area, m_stores.jobs, m_copy.identifier);
    column->addWidget(m_bar);

    FindingsAreaStore &area = m_stores.area;
    ScanStore &scan = m_stores.scan;
    connect(&area, &FindingsAreaStore::changed, this, &FindingsAreaView::refresh);
    connect(&area.cleanup(), &CleanupStore::stateChanged, this, &FindingsAreaView::refresh);
    connect(&area.cleanup(), &CleanupStore::kindChanged, this, &FindingsAreaView::refresh);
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

bool FindingsAreaView::isFree() const
{
    return m_stores.engine.state().kind == EngineStore::State::Kind::Ready && m_stores.jobs.isIdle();
}

FindingsAreaView::Trigger FindingsAreaView::trigger() const
{
    const std::optional<ScanReport> &report = m_stores.scan.report();
    return { report ? report->scanId : std::nullopt, m_stores.scan.scope(), isFree() };
}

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
    if (!m_onScreen || isVisible())
        return;
    m_onScreen = false;
    m_handle.cancel();
    if (m_loading) {
        m_loading = false;
        refresh();
    }
}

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
    const std::uint64_t run = ++m_run;
    m_loading = true;
    QPointer<FindingsAreaView> self(this);
    m_handle = m_stores.area.load(m_stores.scan.report(), m_stores.scan.scope(), [self, run] {
        if (!self || self->m_run != run)
            return;
        self->m_loading = false;
        self->refresh();
    });
}

FindingsAreaView::Content FindingsAreaView::content() const
{
    const EngineStore::State &engine = m_stores.engine.state();
    const ScanJob &job = m_stores.scan.job();
    const bool hasReport = m_stores.scan.report().has_value();
    const FindingsAreaStore &area = m_stores.area;
    if (engine.kind == EngineStore::State::Kind::Stopped)
        return Content::engineStopped;
    if (!hasReport && job.is(ScanJob::Kind::scanning))
        return Content::scanning;
    if (!hasReport && job.is(ScanJob::Kind::failed))
        return Content::scanFailed;
    if (!hasReport)
        return m_stores.scan.hasLoaded() ? Content::noScan : Content::waiting;
    if (m_loading && area.sections().empty() && !area.failure())
        return Content::loading;
    if (area.failure())
        return Content::failed;
    return area.sections().empty() ? Content::none : Content::list;
}

bool FindingsAreaView::showsCleanBar() const
{
    const FindingsAreaStore &area = m_stores.area;
    if (!area.sections().empty())
        return true;
    const CleanupStore &cleanup = m_stores.area.cleanup();
    return cleanup.kind() == area.kind() && cleanup.state().is != CleanupState::Case::idle;
}

void FindingsAreaView::showMessage(Content content)
{
    const ScanStore &scan = m_stores.scan;
    const QString scope = qtText(scan.scope().shownTitle());
    QString identifier;
    switch (content) {
    case Content::engineStopped:
    case Content::scanning:
    case Content::scanFailed:
        return;
    case Content::noScan:
        m_message->show(QStringLiteral("No Scan Yet"), QStringLiteral("Scan %1 first.").arg(scope),
                        QStringLiteral("Scan"));
        identifier = m_copy.identifier + QStringLiteral(".noScan");
        break;
    case Content::waiting:
    case Content::loading:
        m_message->showBusy();
        break;
    case Content::failed:
        m_message->show(m_copy.failureTitle, qtText(*m_stores.area.failure()), QStringLiteral("Try Again"));
        break;
    case Content::none:
        m_message->show(m_copy.noneTitle, m_copy.noneMessage(scopeText(scan.scope())));
        identifier = m_copy.identifier + QStringLiteral(".none");
        break;
    case Content::list:
        break;
    }
    m_message->setObjectName(identifier);
    m_message->action()->setEnabled(isFree());
}

void FindingsAreaView::messagePressed()
{
    switch (content()) {
    case Content::noScan:
        return m_stores.scan.scan();
    case Content::failed:
        // Not tied to the page: it runs to its end even when the user leaves.
        m_stores.area.load(m_failedFor, m_stores.scan.scope());
        return;
    default:
        return;
    }
}

void FindingsAreaView::refresh()
{
    const Content shown = content();
    const FindingsAreaStore &area = m_stores.area;
    m_progressLine->setVisible(m_stores.scan.report() && m_stores.scan.job().is(ScanJob::Kind::scanning));
    if (shown == Content::failed)
        m_failedFor = m_stores.scan.report();
    if (shown == Content::list) {
        m_stack->setCurrentWidget(m_listPage);
        const bool cleaning = m_stores.jobs.running() == JobCenter::Job::Cleanup;
        m_list->show(area.sections(), area.selection(), !cleaning);
        m_bucket->showText(qtText(Format::bytes(area.bucketBytes())));
        const std::uint64_t safe = area.safeTotal() ? area.safeTotal()->allocatedBytes : 0;
        m_safe->showText(qtText(Format::bytes(safe) + " safe to clean"));
        m_unlisted->setVisible(area.unlisted().has_value());
        if (area.unlisted())
            m_unlisted->show(*area.unlisted());
    } else if (shown == Content::engineStopped) {
        m_state->show(ScanStateSlot::State::engineStopped);
    } else if (shown == Content::scanning) {
        m_state->show(ScanStateSlot::State::scanning);
    } else if (shown == Content::scanFailed) {
        m_state->show(ScanStateSlot::State::scanFailed);
    } else {
        showMessage(shown);
        m_stack->setCurrentWidget(m_message);
    }
    const bool bar = showsCleanBar();
    m_divider->setVisible(bar);
    m_bar->setVisible(bar);
}

} // namespace sorvik

#include "moc_FindingsAreaView.cpp"
