/*
 * Keeps the Overview page in step with the engine, the scan and the access status. Their signals
 * lead to refresh(), which chooses the content, has the page stack show it and then applies the
 * current data to the view. A second path loads the overview's data and the preview, only while
 * the page is visible and once for each new report. A generation counter ties each finished load
 * to the refresh that asked for it.
 */
#include "Disk_Sorvik/overview/OverviewView.h"

#include "Disk_Sorvik/frame/PageStack.h"
#include "Disk_Sorvik/overview/NoScanView.h"
#include "Disk_Sorvik/overview/ReportView.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/files/LargeFilesStore.h"
#include "SorvikKit/overview/OverviewStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"

#include <QVBoxLayout>

namespace sorvik {

OverviewView::OverviewView(OverviewStores stores, ReportParts parts, CardLookup cards, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_parts(std::move(parts))
    , m_cards(std::move(cards))
    , m_stack(new PageStack(stores.engine, stores.scan, stores.clock, this))
{
    setObjectName(QStringLiteral("overview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &OverviewView::refresh);
    connect(&m_stores.scan, &ScanStore::jobChanged, this, &OverviewView::refresh);
    connect(&m_stores.scan, &ScanStore::statusChanged, this, &OverviewView::refresh);
    connect(&m_stores.access, &AccessStore::statusChanged, this, &OverviewView::refresh);
    // The view takes the new report first; the data that belongs to it is loaded after that.
    connect(&m_stores.scan, &ScanStore::reportChanged, this, [this] {
        refresh();
        reportMayHaveChanged();
    });
    refresh();
}

QWidget *OverviewView::shownView() const
{
    return m_stack->view();
}

void OverviewView::refresh()
{
    // makeView() and apply() both read m_content, so it has to be set before the stack is asked to
    // show it.
    m_content = OverviewContent::choose(m_stores.engine.state(), PageScan::of(m_stores.scan));
    m_stack->show(m_content, [this] { return makeView(); });
    // A new ReportView is built without notice or warning; this call fills them in, and it brings
    // a view that stayed in place up to date.
    apply();
}

// The stack calls this when it needs a view for m_content. The own kind requires a report in the
// scan store, because the report is dereferenced here and in apply().
QWidget *OverviewView::makeView()
{
    OverviewStores &s = m_stores;
    if (m_content.kind == PageKind::noScan)
        return new NoScanView(s.scan, s.access, s.openAccessSettings, s.scan.job().is(ScanJob::Kind::stopped));
    if (m_content.kind == PageKind::own)
        return new ReportView(s, *s.scan.report(), std::nullopt, std::nullopt, m_parts, m_cards);
    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("overview.loading"));
    auto *centre = new QVBoxLayout(loading);
    centre->addWidget(new Spinner(Spinner::kSmall, loading), 0, Qt::AlignCenter);
    return loading;
}

// The casts rely on the stack showing the view that makeView() built for the current kind, so this
// must run after show(). The other kinds have nothing to update here.
void OverviewView::apply()
{
    const ScanStore &scan = m_stores.scan;
    if (m_content.kind == PageKind::noScan) {
        static_cast<NoScanView *>(shownView())->setStopped(scan.job().is(ScanJob::Kind::stopped));
    } else if (m_content.kind == PageKind::own) {
        auto *report = static_cast<ReportView *>(shownView());
        report->setReport(*scan.report());
        report->setNotice(OverviewContent::stoppedNotice(scan.job(), scan.report()));
        report->setWarning(OverviewWarning::of(*scan.report(), m_stores.access.status()));
    }
}

void OverviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reportMayHaveChanged();
}

void OverviewView::hideEvent(QHideEvent *event)
{
    // Leaving the page drops the refresh under way; showing it again starts a new one.
    ++m_refreshGeneration;
    // Forgetting the report makes the next showEvent load again, even if the report is the same.
    m_refreshedFor.reset();
    QWidget::hideEvent(event);
}

// m_refreshedFor has two levels: the outer one is empty when no refresh was started since the page
// was hidden, the inner one when the refresh was for no report. So a missing report is also
// handled just once.
void OverviewView::reportMayHaveChanged()
{
    // A report that arrives while the page is hidden is picked up by showEvent.
    if (!isVisible())
        return;
    const auto &report = m_stores.scan.report();
    if (m_refreshedFor && *m_refreshedFor == report)
        return;
    m_refreshedFor = report;
    runRefresh();
}

// The overview's data first, then the Largest card's preview, one after the other; a newer report (or
// leaving the page) drops the rest of an older refresh.
void OverviewView::runRefresh()
{
    // If refresh 1 is still loading when a new report starts refresh 2, the callback of 1 finds 1
    // != 2 and loads no preview.
    const std::uint64_t generation = ++m_refreshGeneration;
    QPointer<OverviewView> self(this);
    m_stores.overview.refresh(m_stores.scan.report(), m_stores.scan.scope(), [self, generation] {
        // The pointer is tested first, since the generation can only be read from a page that
        // still exists.
        if (!self || generation != self->m_refreshGeneration)
            return;
        const ScanStore &scan = self->m_stores.scan;
        self->m_stores.largeFiles.loadPreview(scan.report(), scan.scope());
    });
}

} // namespace sorvik

#include "moc_OverviewView.cpp"
