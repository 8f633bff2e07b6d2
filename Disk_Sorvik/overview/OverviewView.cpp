#include "Disk_Sorvik/overview/OverviewView.h"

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
#include "SorvikUI/states/EngineStoppedView.h"
#include "SorvikUI/states/FailedView.h"
#include "SorvikUI/states/ScanningView.h"

#include <QVBoxLayout>

namespace sorvik {

OverviewView::OverviewView(OverviewStores stores, ReportParts parts, CardLookup cards, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
    , m_parts(std::move(parts))
    , m_cards(std::move(cards))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("overview"));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &OverviewView::refresh);
    connect(&m_stores.scan, &ScanStore::jobChanged, this, &OverviewView::refresh);
    connect(&m_stores.scan, &ScanStore::statusChanged, this, &OverviewView::refresh);
    connect(&m_stores.access, &AccessStore::statusChanged, this, &OverviewView::refresh);
    connect(&m_stores.scan, &ScanStore::reportChanged, this, [this] {
        refresh();
        reportMayHaveChanged();
    });
    refresh();
}

void OverviewView::refresh()
{
    const ScanStore &scan = m_stores.scan;
    const OverviewContent content =
        OverviewContent::choose(m_stores.engine.state(), scan.job(), scan.report().has_value(), scan.hasLoaded());
    if (!m_view || content.kind != m_content.kind) {
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
        }
        m_view = makeView(content);
        m_column->addWidget(m_view);
    }
    m_content = content;
    apply(m_view, content);
}

QWidget *OverviewView::makeView(const OverviewContent &content)
{
    OverviewStores &s = m_stores;
    switch (content.kind) {
    case OverviewContent::Kind::engineStopped:
        return new EngineStoppedView(s.engine, qtText(content.message), this);
    case OverviewContent::Kind::scanning:
        return new ScanningView(s.scan, s.clock, std::nullopt, this);
    case OverviewContent::Kind::failed:
        return new FailedView(s.scan, qtText(content.message), this);
    case OverviewContent::Kind::noScan:
        return new NoScanView(s.scan, s.access, s.openAccessSettings, content.stopped, this);
    case OverviewContent::Kind::report:
        return new ReportView(s, *s.scan.report(), std::nullopt, std::nullopt, m_parts, m_cards, this);
    case OverviewContent::Kind::loading:
        break;
    }
    auto *loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("overview.loading"));
    auto *centre = new QVBoxLayout(loading);
    centre->addWidget(new Spinner(Spinner::kSmall, loading), 0, Qt::AlignCenter);
    return loading;
}

void OverviewView::apply(QWidget *view, const OverviewContent &content)
{
    switch (content.kind) {
    case OverviewContent::Kind::engineStopped:
        static_cast<EngineStoppedView *>(view)->setMessage(qtText(content.message));
        return;
    case OverviewContent::Kind::failed:
        static_cast<FailedView *>(view)->setMessage(qtText(content.message));
        return;
    case OverviewContent::Kind::noScan:
        static_cast<NoScanView *>(view)->setStopped(content.stopped);
        return;
    case OverviewContent::Kind::report: {
        const ScanStore &scan = m_stores.scan;
        auto *report = static_cast<ReportView *>(view);
        report->setReport(*scan.report());
        report->setNotice(OverviewContent::stoppedNotice(scan.job(), scan.report()));
        report->setWarning(OverviewWarning::of(*scan.report(), m_stores.access.status()));
        return;
    }
    case OverviewContent::Kind::scanning:
    case OverviewContent::Kind::loading:
        return;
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
    m_refreshedFor.reset();
    QWidget::hideEvent(event);
}

void OverviewView::reportMayHaveChanged()
{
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
    const std::uint64_t generation = ++m_refreshGeneration;
    QPointer<OverviewView> self(this);
    m_stores.overview.refresh(m_stores.scan.report(), m_stores.scan.scope(), [self, generation] {
        if (!self || generation != self->m_refreshGeneration)
            return;
        const ScanStore &scan = self->m_stores.scan;
        self->m_stores.largeFiles.loadPreview(scan.report(), scan.scope());
    });
}

} // namespace sorvik

#include "moc_OverviewView.cpp"
