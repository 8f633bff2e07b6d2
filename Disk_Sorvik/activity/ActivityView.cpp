/*
 * Builds the page once and from then on pushes fresh model values into the same cards. Samples,
 * loaded history and a monitor switched on or off run refresh(), while health has its own signal
 * and refreshHealth(), and a range change refreshes the chart alone. Show and hide events start
 * and stop the model's sampling, with m_sampling keeping the calls paired. A palette change runs
 * both refreshes, since the colours handed to the cards come from the look at that moment.
 */
#include "Disk_Sorvik/activity/ActivityView.h"

#include "Disk_Sorvik/activity/ActivityAppsCard.h"
#include "Disk_Sorvik/activity/ActivityChartCard.h"
#include "Disk_Sorvik/activity/DriveCard.h"
#include "Disk_Sorvik/activity/HealthTile.h"
#include "Disk_Sorvik/activity/MonitorOffNotice.h"
#include "Disk_Sorvik/activity/RightNowTile.h"
#include "Disk_Sorvik/activity/TileGrid.h"
#include "Disk_Sorvik/activity/WrittenTodayTile.h"
#include "SorvikKit/activity/ActivityModel.h"
#include "SorvikKit/monitor/MonitorStore.h"
#include "SorvikKit/shell/NavigationModel.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikWidgetViews/palette/WidgetPalette.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace sorvik {

ActivityView::ActivityView(ActivityModel &model, const MonitorStore *monitor, NavigationModel &navigation,
                           QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_monitor(monitor)
    , m_navigation(navigation)
    , m_scroll(new PageScroll(tr("Activity"), this))
{
    setObjectName(QStringLiteral("activityPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must come before the connections and the first refresh below, as it creates the cards they
    // use.
    m_scroll->setWidget(buildContent());
    layout->addWidget(m_scroll);

    connect(&m_model, &ActivityModel::sampled, this, &ActivityView::refresh);
    connect(&m_model, &ActivityModel::historyLoaded, this, &ActivityView::refresh);
    connect(&m_model, &ActivityModel::healthChanged, this, &ActivityView::refreshHealth);
    connect(&m_model, &ActivityModel::rangeChanged, m_chart, &ActivityChartCard::refresh);
    if (monitor)
        connect(monitor, &MonitorStore::isOnChanged, this, &ActivityView::refresh);
    // Fills the page with what the model already holds, without waiting for its first signal.
    refresh();
    refreshHealth();
}

ActivityView::~ActivityView()
{
    // Needed here because a hide during QWidget's own destructor no longer reaches this class's
    // hideEvent(); after an ordinary hide it does nothing.
    stopSampling();
}

QWidget *ActivityView::buildContent()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("activityContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kSpacing);

    m_notice = new MonitorOffNotice([this] { openSettings(); }, content);
    column->addWidget(m_notice);

    auto *tiles = new QWidget(content);
    tiles->setObjectName(QStringLiteral("activityTiles"));
    auto *grid = new TileGrid(kTileSpacing, tiles);
    m_health = new HealthTile([this] { showDrive(); }, tiles);
    m_written = new WrittenTodayTile(tiles);
    m_rightNow = new RightNowTile(tiles);
    grid->addWidget(m_health);
    grid->addWidget(m_written);
    grid->addWidget(m_rightNow);
    column->addWidget(tiles);

    m_chart = new ActivityChartCard(m_model, content);
    column->addWidget(m_chart);
    m_apps = new ActivityAppsCard(m_model, m_monitor, content);
    column->addWidget(m_apps);
    m_drive = new DriveCard(content);
    column->addWidget(m_drive);
    column->addStretch(1);
    return content;
}

void ActivityView::refresh()
{
    const auto now = m_model.currentTime();
    const WidgetPalette palette(lookOf(this));
    // m_monitor is a QPointer, so a monitor that has been deleted counts as off, just like one
    // never given.
    const bool monitorOn = m_monitor && m_monitor->isOn();
    // Either one hides the notice: recent minutes in the history or a running monitor.
    m_notice->setVisible(!m_model.hasRecentMinutes(now) && !monitorOn);
    m_written->setDays(m_model.currentDays(), now, m_model.calendar(), palette);
    m_rightNow->setRates(m_model.rates().rates, palette);
    m_chart->refresh();
    m_apps->refresh();
}

void ActivityView::refreshHealth()
{
    m_health->setHealth(m_model.health(), m_model.healthRead(), WidgetPalette(lookOf(this)));
    m_drive->setHealth(m_model.health(), m_model.healthRead());
}

void ActivityView::showDrive()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The card's top is in the scrolled content's coordinates, as is the bar's value. Near the end
    // of the page the bar cannot go that far: a card at 900 with a maximum of 700 ends the
    // animation at 700.
    const int target = std::min(m_drive->geometry().top(), bar->maximum());
    // Two animations would fight over the bar. DeleteWhenStopped removes a finished one, and the
    // QPointer then reads as null.
    if (m_scrolling)
        m_scrolling->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setDuration(kScrollMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    m_scrolling = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ActivityView::openSettings()
{
    m_navigation.setSelection(SidebarItem::settings);
}

void ActivityView::startSampling()
{
    // exchange() returns the former value, so a second show event while sampling does not start
    // the model again.
    if (std::exchange(m_sampling, true))
        return;
    m_model.startSampling();
}

void ActivityView::stopSampling()
{
    if (!std::exchange(m_sampling, false))
        return;
    m_model.stopSampling();
}

// Sampling follows the page on screen: it starts once per showing and stops when the page is hidden,
// replaced by another or deleted.
void ActivityView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startSampling();
}

void ActivityView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopSampling();
}

void ActivityView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refresh();
        refreshHealth();
    }
}

} // namespace sorvik

#include "moc_ActivityView.cpp"
