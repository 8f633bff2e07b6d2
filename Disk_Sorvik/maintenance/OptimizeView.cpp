/*
 * Puts the cards, the tools and the fix bar on one page and keeps them in step with the store.
 * Signals from the store, its jobs and the scan lead to refresh, which reads everything anew and
 * hands it to the cards; engine changes decide what the page stack shows. Apart from that, a
 * refresh run loads the store while the page is on screen and then starts a checkup if one is due.
 * Each run has a number, and hiding the page, a changed trigger or the destructor raises it, which
 * makes older callbacks do nothing.
 */
#include "Disk_Sorvik/maintenance/OptimizeView.h"

#include "Disk_Sorvik/app/AppActivation.h"
#include "Disk_Sorvik/frame/PageStack.h"
#include "Disk_Sorvik/maintenance/CheckGroupCard.h"
#include "Disk_Sorvik/maintenance/CheckupSummaryCard.h"
#include "Disk_Sorvik/maintenance/FineCard.h"
#include "Disk_Sorvik/maintenance/FixBar.h"
#include "Disk_Sorvik/maintenance/FreeSpaceCard.h"
#include "Disk_Sorvik/maintenance/ToolsCard.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/LookOptions.h"
#include "SorvikUI/theme/Theme.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace sorvik {
namespace {

constexpr int kSlideMs = 300;

// A free-space check that is worth fixing gives none here: the Worth fixing card lists it with its
// group, and refresh then hides the free space card.
std::optional<Checkup::Item> freeSpaceCheck(const Checkup &checkup)
{
    const auto found = std::find_if(checkup.checks.begin(), checkup.checks.end(),
                                    [](const Checkup::Item &item) { return item.id == "free-space"; });
    if (found == checkup.checks.end() || found->group == Checkup::Item::Group::worthFixing)
        return std::nullopt;
    return *found;
}

} // namespace

OptimizeView::OptimizeView(Stores stores, QWidget *parent)
    : QWidget(parent)
    , m_stores(stores)
{
    setObjectName(QStringLiteral("optimize"));
    setAccessibleName(QStringLiteral("Optimize"));
    m_stack = new PageStack(stores.engine, this);
    m_page = buildPage();
    m_stack->keep(m_page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);

    MaintenanceStore &store = m_stores.maintenance;
    connect(&store, &MaintenanceStore::changed, this, &OptimizeView::refresh);
    connect(&store.jobs(), &JobCenter::runningChanged, this, &OptimizeView::refresh);
    connect(&store.jobs(), &JobCenter::runningChanged, this, &OptimizeView::triggerChanged);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &OptimizeView::refreshEngine);
    connect(&m_stores.engine, &EngineStore::stateChanged, this, &OptimizeView::triggerChanged);
    connect(&m_stores.scan, &ScanStore::reportChanged, this, &OptimizeView::refresh);
    if (m_stores.activation)
        connect(m_stores.activation, &AppActivation::becameActive, &store, &MaintenanceStore::refreshHelperStatus);
    // Both need the widgets buildPage made, so the first fill comes after it.
    refreshEngine();
    refresh();
    // refreshBar returns early when nothing is wanted, since m_barWanted starts as false, so the
    // dock has to be closed here or it would stay open around an idle bar.
    m_barWanted = !store.selection().empty() || !store.queued().empty();
    m_dock->setMaximumHeight(m_barWanted ? QWIDGETSIZE_MAX : 0);
    m_outcomeShown = store.receipt() || store.fixFailure();
}

OptimizeView::~OptimizeView()
{
    cancelRefresh();
}

QWidget *OptimizeView::engineStopped() const
{
    return m_stores.engine.state().kind == EngineStore::State::Kind::Stopped ? m_stack->view() : nullptr;
}

QWidget *OptimizeView::buildPage()
{
    MaintenanceStore &store = m_stores.maintenance;
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new PageScroll(tr("Optimize"));
    m_scroll->setObjectName(QStringLiteral("optimize.scroll"));
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *wide = new QHBoxLayout(canvas);
    wide->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    column->setMaximumWidth(kMaximumWidth);
    // Wrapping texts claim their height at the narrowest width as a minimum; the scroll area asks the
    // column's height for the width it really has instead.
    column->setMinimumHeight(1);
    wide->addWidget(column, 1);
    // The column takes the width up to its maximum of 980; only what is left over goes to this
    // stretch, which keeps the column at the leading side of a wide window.
    wide->addStretch(0);
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(16);

    m_summary = new CheckupSummaryCard(store, m_stores.clock);
    m_loadFailure = &(new ThemedLabel({}, TextStyle::body, Theme::bad))->wrapping();
    m_loadFailure->setObjectName(QStringLiteral("optimize.loadFailure"));
    m_worthFixing = new CheckGroupCard(QStringLiteral("Worth fixing"), store, m_stores.navigation);
    m_worthFixing->setObjectName(QStringLiteral("optimize.worthFixing"));
    m_goodToKnow = new CheckGroupCard(QStringLiteral("Good to know"), store, m_stores.navigation);
    m_goodToKnow->setObjectName(QStringLiteral("optimize.goodToKnow"));
    m_fine = new FineCard;
    m_freeSpace = new FreeSpaceCard(store, m_stores.navigation, m_stores.scan);
    m_tools = new ToolsCard(store, m_stores.clock, column);
    for (QWidget *card : std::initializer_list<QWidget *> { m_summary, m_loadFailure, m_worthFixing, m_goodToKnow,
                                                            m_fine, m_freeSpace, m_tools })
        cards->addWidget(card);
    // Takes the spare height of a tall window, so the cards stay together at the top.
    cards->addStretch(1);
    m_scroll->setWidget(canvas);
    outer->addWidget(m_scroll, 1);

    m_dock = new QWidget;
    auto *dock = new QHBoxLayout(m_dock);
    dock->setContentsMargins(20 - 12, 0, 20 - 12, 14 - 12);
    m_bar = new FixBar(store);
    // The bar reaches 12 pixels beyond the cards at each side. At full width the cards span 20 to
    // 960; the bar starts at 20 - 12 = 8 and is 980 - 40 + 24 = 964 wide, so it ends at 972.
    m_bar->setMaximumWidth(kMaximumWidth - 40 + 24);
    dock->addWidget(m_bar, 1);
    dock->addStretch(0);
    outer->addWidget(m_dock);

    // The bar enters from the bottom edge while it fades in, and leaves the same way; the dock keeps
    // the bar's full height meanwhile, so the bar moves rather than grows.
    m_barSlide = new QVariantAnimation(this);
    m_barSlide->setDuration(kSlideMs);
    m_barSlide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_barSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placeBar(value.toDouble()); });
    connect(m_barSlide, &QVariantAnimation::finished, this, &OptimizeView::barSlideEnded);

    m_scrollSlide = new QVariantAnimation(this);
    m_scrollSlide->setDuration(kSlideMs);
    m_scrollSlide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });
    return page;
}

// The limit itself still counts as fresh: 600 seconds after the last checkup none is due, after
// 601 one is. A time later than now gives a negative age and is not due either.
bool OptimizeView::checkupIsDue(std::optional<SystemTime> checkedAt, SystemTime now)
{
    return !checkedAt || now - *checkedAt > kCheckupFreshFor;
}

void OptimizeView::refreshEngine()
{
    // The page itself is the one state of its own.
    enum class Own { page };
    // The callback hands over the page built once in the constructor instead of making another, as
    // the card pointers all refer to that one.
    m_stack->show(PageState<Own>::decide(m_stores.engine.state(), Own::page), [this] { return m_page; });
}

void OptimizeView::refresh()
{
    MaintenanceStore &store = m_stores.maintenance;
    m_summary->refresh();
    const auto &failure = store.failure();
    m_loadFailure->setVisible(failure.has_value());
    m_loadFailure->showText(QString::fromStdString(failure.value_or(std::string())));

    const auto &checkup = store.checkup();
    const auto group = [&](Checkup::Item::Group g) {
        // Without a checkup every group is empty, which hides the group cards and the fine card
        // below.
        return checkup ? checkup->items(g) : std::vector<Checkup::Item> {};
    };
    const auto worth = group(Checkup::Item::Group::worthFixing);
    const auto good = group(Checkup::Item::Group::goodToKnow);
    auto fine = group(Checkup::Item::Group::fine);
    // The free space card shows this check, so it is taken out before the fine card counts its
    // items; if it was the only one, that card can hide.
    std::erase_if(fine, [](const Checkup::Item &item) { return item.id == "free-space"; });
    const auto unchecked = group(Checkup::Item::Group::notChecked);
    m_worthFixing->setItems(worth);
    m_worthFixing->refresh();
    m_worthFixing->setVisible(!worth.empty());
    m_goodToKnow->setItems(good);
    m_goodToKnow->refresh();
    m_goodToKnow->setVisible(!good.empty());
    m_fine->setItems(fine, unchecked);
    m_fine->setVisible(!fine.empty() || !unchecked.empty());
    const auto freeSpace = checkup ? freeSpaceCheck(*checkup) : std::nullopt;
    m_freeSpace->setItem(freeSpace);
    m_freeSpace->refresh();
    m_freeSpace->setVisible(freeSpace.has_value());
    m_tools->refresh();
    m_bar->refresh();
    refreshBar();

    const bool outcome = store.receipt() || store.fixFailure();
    // Scrolls only when an outcome appears. Later refreshes with the same receipt leave the user's
    // scroll position alone, and once the outcome has gone the next one scrolls again.
    if (outcome && !m_outcomeShown)
        scrollToSummary();
    m_outcomeShown = outcome;
}

void OptimizeView::scrollToSummary()
{
    QScrollBar *scrollBar = m_scroll->verticalScrollBar();
    // The summary card leads the column: its top is the column's.
    const int target = scrollBar->minimum();
    m_scrollSlide->stop();
    // An animation nobody sees, or one with no distance to cover, is replaced by a plain jump.
    if (!isVisible() || LookOptions::reduceMotion() || scrollBar->value() == target) {
        scrollBar->setValue(target);
        return;
    }
    m_scrollSlide->setStartValue(scrollBar->value());
    m_scrollSlide->setEndValue(target);
    m_scrollSlide->start();
}

bool OptimizeView::scrollSettled() const
{
    return m_scrollSlide->state() == QAbstractAnimation::Stopped;
}

void OptimizeView::refreshBar()
{
    const MaintenanceStore &store = m_stores.maintenance;
    const bool wanted = !store.selection().empty() || !store.queued().empty();
    // Every refresh comes through here, but only a change of what is wanted may start a slide;
    // otherwise each store signal would restart it.
    if (wanted == m_barWanted)
        return;
    m_barWanted = wanted;
    // A slide under way turns back from where it is.
    const double from = m_barSlide->state() == QAbstractAnimation::Running ? m_barSlide->currentValue().toDouble()
                                                                           : (wanted ? 0.0 : 1.0);
    // Must follow the reading of the start value above, which depends on the slide still being in
    // the running state.
    m_barSlide->stop();
    if (!isVisible() || LookOptions::reduceMotion())
        return barSlideEnded();
    // Opened for leaving as well as entering: the dock keeps its height until barSlideEnded closes
    // it, so the bar has room to move out.
    m_dock->setMaximumHeight(QWIDGETSIZE_MAX);
    // The dock takes the bar's height now; the bar starts below its bottom edge.
    if (wanted)
        m_dock->parentWidget()->layout()->activate();
    // A slide that was turned back still has its effect on the bar, and that one is used again.
    if (!m_bar->graphicsEffect())
        m_bar->setGraphicsEffect(new QGraphicsOpacityEffect(m_bar));
    // Places the bar before the first animation step, so it is not seen for a moment where the
    // layout put it.
    placeBar(from);
    m_barSlide->setStartValue(from);
    m_barSlide->setEndValue(wanted ? 1.0 : 0.0);
    m_barSlide->start();
}

// The distance is the dock's height below the bar's normal top. With a dock 60 pixels high and
// home at 0, shown 0.25 puts the bar at 45 with a quarter of its opacity, and shown 1 puts it at
// 0. It measures the dock as it is now, which is why refreshBar activates the layout first.
void OptimizeView::placeBar(double shown)
{
    const int home = m_dock->layout()->contentsRect().top();
    const int below = m_dock->height() - home;
    m_bar->move(m_bar->x(), home + static_cast<int>(std::lround((1.0 - shown) * below)));
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_bar->graphicsEffect()))
        fade->setOpacity(shown);
}

// Reached at the end of a slide and directly from refreshBar when there is to be no motion, so it
// must set the final state in full and not count on placeBar having run.
void OptimizeView::barSlideEnded()
{
    m_bar->setGraphicsEffect(nullptr);
    m_dock->setMaximumHeight(m_barWanted ? QWIDGETSIZE_MAX : 0);
    // The layout puts the bar back where it belongs.
    m_dock->layout()->invalidate();
    m_dock->layout()->activate();
}

bool OptimizeView::barSettled() const
{
    return m_barSlide->state() == QAbstractAnimation::Stopped;
}

OptimizeView::Trigger OptimizeView::trigger() const
{
    return { m_stores.engine.state().kind == EngineStore::State::Kind::Ready,
             !m_stores.maintenance.jobs().running().has_value() };
}

void OptimizeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window restored from the taskbar shows the page again without it having left.
    if (event->spontaneous() || m_onScreen)
        return;
    m_onScreen = true;
    m_stores.maintenance.refreshHelperStatus();
    // Taken afresh because triggerChanged ignores changes while the page is off screen, and
    // startRefresh judges by the stored value.
    m_trigger = trigger();
    startRefresh();
}

void OptimizeView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising the window also hides the page, but the run goes on and m_onScreen stays true,
    // matching the test in showEvent.
    if (event->spontaneous())
        return;
    m_onScreen = false;
    cancelRefresh();
}

void OptimizeView::triggerChanged()
{
    const Trigger now = trigger();
    // Several signals can report the same situation, so only a real difference restarts the run. A
    // job that starts turns free to false, and startRefresh then just cancels; when it ends, the
    // store is loaded again.
    if (!m_onScreen || now == m_trigger)
        return;
    m_trigger = now;
    startRefresh();
}

void OptimizeView::startRefresh()
{
    // Comes before the number is read, since cancelling raises it, and before the early return, so
    // that losing the engine also ends the old run.
    cancelRefresh();
    const std::uint64_t run = m_refreshRun;
    if (!m_trigger.ready || !m_trigger.free)
        return;
    QPointer<OptimizeView> self(this);
    m_loading = m_stores.maintenance.load([self, run] {
        // The view may have been destroyed by the time the load answers, so self is tested before
        // anything of it is read; a different number means the run was cancelled or replaced
        // meanwhile.
        if (!self || run != self->m_refreshRun)
            return;
        MaintenanceStore &store = self->m_stores.maintenance;
        // A receipt on the page is never replaced by a new checkup.
        if (store.receipt() || !checkupIsDue(store.checkedAt(), self->m_stores.clock.now()))
            return;
        // Started from the load's callback, so the receipt and the time of the last checkup are
        // judged after loading. The handle is kept so that leaving the page can cancel the check.
        self->m_checking = store.check();
    });
}

void OptimizeView::cancelRefresh()
{
    // Raised before the handles are cancelled, so a load callback that still arrives finds its
    // number outdated.
    ++m_refreshRun;
    m_loading.cancel();
    m_checking.cancel();
    m_loading = MaintenanceStore::Handle();
    m_checking = MaintenanceStore::Handle();
}

} // namespace sorvik

#include "moc_OptimizeView.cpp"
