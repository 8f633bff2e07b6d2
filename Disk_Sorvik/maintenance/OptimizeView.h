#pragma once
// The Optimize page: the checkup's summary and cards and the tools card in one scrolling column, the fix
// bar docked at the foot while something is ticked or fixing, or the engine's stop in their place. While
// it is shown it keeps the store fresh: the task list whenever the engine is ready and no long job runs,
// and a new checkup when the last one is more than ten minutes old.

#include "SorvikKit/maintenance/MaintenanceStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace sorvik {

class AppActivation;
class CheckGroupCard;
class CheckupSummaryCard;
class EngineStore;
class FineCard;
class FixBar;
class FreeSpaceCard;
class NavigationModel;
class PageStack;
class ScanStore;
class ThemedLabel;
class ToolsCard;

class OptimizeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 980;
    static constexpr std::chrono::seconds kCheckupFreshFor { 600 };

    struct Stores
    {
        EngineStore &engine;
        MaintenanceStore &maintenance;
        NavigationModel &navigation;
        ScanStore &scan;
        const Clock &clock;
        // Tells when the app comes to the front; none in previews.
        AppActivation *activation = nullptr;
    };

    explicit OptimizeView(Stores stores, QWidget *parent = nullptr);
    ~OptimizeView() override;

    // A checkup is due without one, or when the last is more than ten minutes old.
    static bool checkupIsDue(std::optional<SystemTime> checkedAt, SystemTime now);

    CheckupSummaryCard *summary() const { return m_summary; }
    CheckGroupCard *worthFixing() const { return m_worthFixing; }
    CheckGroupCard *goodToKnow() const { return m_goodToKnow; }
    FineCard *fine() const { return m_fine; }
    FreeSpaceCard *freeSpace() const { return m_freeSpace; }
    ToolsCard *tools() const { return m_tools; }
    FixBar *bar() const { return m_bar; }
    // Shown while the bar is wanted (it may still be sliding in or out).
    bool showsBar() const { return m_barWanted; }
    // The bar has finished sliding in or out.
    bool barSettled() const;
    // The page has finished scrolling to the summary card.
    bool scrollSettled() const;
    // The engine-stopped view while it is shown.
    QWidget *engineStopped() const;
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Trigger
    {
        bool ready = false;
        bool free = false;
        bool operator==(const Trigger &) const = default;
    };

    QWidget *buildPage();
    void refresh();
    void refreshEngine();
    void refreshBar();
    // Places the bar for how far it has come in: 0 below the dock's bottom edge and clear, 1 in place.
    void placeBar(double shown);
    void barSlideEnded();
    // Scrolls the summary card to the top of the visible area.
    void scrollToSummary();
    Trigger trigger() const;
    void triggerChanged();
    void startRefresh();
    void cancelRefresh();

    Stores m_stores;
    PageStack *m_stack;
    QWidget *m_page;
    QScrollArea *m_scroll;
    CheckupSummaryCard *m_summary;
    ThemedLabel *m_loadFailure;
    CheckGroupCard *m_worthFixing;
    CheckGroupCard *m_goodToKnow;
    FineCard *m_fine;
    FreeSpaceCard *m_freeSpace;
    ToolsCard *m_tools;
    QWidget *m_dock;
    FixBar *m_bar;
    QVariantAnimation *m_barSlide;
    QVariantAnimation *m_scrollSlide;
    bool m_barWanted = false;
    bool m_outcomeShown = false;

    bool m_onScreen = false;
    Trigger m_trigger;
    std::uint64_t m_refreshRun = 0;
    MaintenanceStore::Handle m_loading;
    MaintenanceStore::Handle m_checking;
};

// The page's factory for the page table.

} // namespace sorvik
