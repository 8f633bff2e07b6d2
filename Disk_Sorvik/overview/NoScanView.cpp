/*
 * Puts an access warning above a message with a scan button, and derives both from the stores'
 * current state. One function, refresh, sets the banner's visibility and the message text; it runs
 * at construction, when the scope or the access status changes, and when the stopped flag is set.
 * The stores are held by reference and must outlive the view.
 */
#include "Disk_Sorvik/overview/NoScanView.h"

#include "Disk_Sorvik/overview/WarningBanner.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikKit/shell/AccessStore.h"
#include "SorvikUI/controls/OverviewText.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/states/MessageView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kBannerWidth = 560;

} // namespace

NoScanView::NoScanView(ScanStore &scan, AccessStore &access, std::function<bool()> openSettings, bool stopped,
                       QWidget *parent)
    : QWidget(parent)
    , m_scan(scan)
    , m_access(access)
    , m_stopped(stopped)
    , m_scanButton(new ProminentButton(tr("Scan")))
    , m_message(new MessageView(tr("No Scan Yet"), QString(), true, { m_scanButton }, this))
    , m_banner(new WarningBanner(OverviewWarning::accessOff(), access, std::move(openSettings), this))
{
    setObjectName(QStringLiteral("overview.noScan"));
    m_scanButton->setObjectName(QStringLiteral("overview.noScan.scan"));
    m_banner->setMaximumWidth(kBannerWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Centred, as wide as its line needs up to its most.
    auto *bannerRow = new QHBoxLayout;
    // On a page 1000 wide the side margins leave 960; the banner takes at most 560 and the two
    // stretches share the rest.
    bannerRow->setContentsMargins(20, 20, 20, 0);
    bannerRow->addStretch(0);
    bannerRow->addWidget(m_banner, 1);
    bannerRow->addStretch(0);
    column->addLayout(bannerRow);
    column->addWidget(m_message, 1);

    connect(m_scanButton, &QPushButton::clicked, this, [this] { m_scan.scan(); });
    connect(&m_scan, &ScanStore::scopeChanged, this, &NoScanView::refresh);
    connect(&m_access, &AccessStore::statusChanged, this, &NoScanView::refresh);
    // The message was made with an empty text, so this fills it in.
    refresh();
}

void NoScanView::setStopped(bool stopped)
{
    m_stopped = stopped;
    refresh();
}

void NoScanView::refresh()
{
    // Any status other than notGranted hides the banner.
    m_banner->setVisible(m_access.status() == AccessStatus::notGranted);
    // A stopped scan takes precedence, so a scope change leaves this text as it is until
    // setStopped(false).
    if (m_stopped)
        m_message->setMessage(tr("Scan stopped."));
    else
        m_message->setMessage(tr("Scan %1 to see what's using space.").arg(qtText(m_scan.scope().shownTitle())));
}

} // namespace sorvik

#include "moc_NoScanView.cpp"
