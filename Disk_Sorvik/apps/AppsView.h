#pragma once
// The Apps page: the installed apps of the current scan in a table beside the selected app's details,
// the bar that uninstalls the checked apps, and the leftovers of apps that are gone. It decides when the
// apps store loads (whenever what a load depends on changes while the page shows: the scan, the scope,
// the engine being free, the system apps switch), and which message stands in for the list while there
// is no scan, a scan runs, the engine is down or a load failed.

#include "Disk_Sorvik/apps/RunningApps.h"
#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikKit/channel/RequestHandle.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QFrame;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace sorvik {

class AppDetailPane;
class AppIcons;
class PageMessage;
class PageStack;
class AppsStore;
class AppsTable;
class AppsTableModel;
class ChoiceGroup;
class CleanupStore;
class Clock;
class EngineStore;
class JobCenter;
class LeftoversView;
class ScanProgressLine;
class ScanStore;
class SearchEdit;
class UninstallBar;
class UninstallSheet;

class AppsView : public QWidget
{
    Q_OBJECT
public:
    struct Stores
    {
        ScanStore &scan;
        EngineStore &engine;
        JobCenter &jobs;
        AppsStore &apps;
        CleanupStore &cleanup;
        const Clock &clock;
    };

    enum class Page { installed, leftovers };
    // Which of the page's own views stands in the main area: the scan does not cover the apps (this
    // outranks the missing report), a wait, the list's failure, the browser, or no apps.
    enum class Shown { needsDriveScan, busy, failed, browser, noApps };
    using State = PageState<Shown>;

    AppsView(Stores stores, std::shared_ptr<RunningApps> running, QWidget *parent = nullptr);
    ~AppsView() override;

    Page page() const { return m_page; }
    void setPage(Page page);
    const State &state() const { return m_shown; }
    bool isLoading() const { return m_isLoading; }
    bool showsBar() const;

    SearchEdit *searchField() const { return m_search; }
    QToolButton *installedButton() const { return m_installedButton; }
    QToolButton *leftoversButton() const { return m_leftoversButton; }
    QCheckBox *systemApps() const { return m_systemApps; }
    ScanProgressLine *scanLine() const { return m_scanLine; }
    PageMessage *message() const { return m_message; }
    // The shared view of the engine-stopped, scanning or failed-scan state while one is shown.
    QWidget *stateView() const;
    AppsTable *table() const { return m_table; }
    AppsTableModel *tableModel() const { return m_model; }
    QSplitter *splitter() const { return m_splitter; }
    AppDetailPane *detailPane() const { return m_detail; }
    UninstallBar *uninstallBar() const { return m_bar; }
    LeftoversView *leftovers() const { return m_leftovers; }
    // The open uninstall sheet, if any.
    UninstallSheet *sheet() const;

    // The two uninstall actions: of every checked app, and of the selected one.
    void uninstallChecked();
    void uninstallSelected();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What each load depends on; a change starts the load again (cancelling the one under way).
    struct Trigger
    {
        std::optional<std::string> scan;
        ScanScope scope;
        bool free = false;
        bool extra = false; // system apps listed (apps), the Leftovers page shown (leftovers)
        bool operator==(const Trigger &) const = default;
    };

    QWidget *buildBrowser();
    QWidget *buildHeader(QWidget *parent);
    void connectStores();
    void refresh();
    State decide() const;
    void showMessage();
    void refreshBrowser();
    void refreshBar();
    void limitTable();

    bool isFree() const;
    Trigger trigger(bool extra) const;
    void followTriggers();
    void runLoad();
    void runLeftovers();
    void setLoading(bool loading);
    void presentSheet();
    void loadForUninstall(std::vector<std::string> ids);

    ScanStore &m_scan;
    EngineStore &m_engine;
    JobCenter &m_jobs;
    AppsStore &m_apps;
    CleanupStore &m_cleanup;
    const Clock &m_clock;
    std::shared_ptr<RunningApps> m_running;

    Page m_page = Page::installed;
    State m_shown;
    bool m_isLoading = false;
    bool m_active = false;
    bool m_splitMoved = false;
    std::optional<Trigger> m_loadTrigger;
    std::optional<Trigger> m_leftoversTrigger;
    RequestHandle m_load;
    RequestHandle m_leftoversLoad;
    int m_loadRun = 0;
    std::function<void()> m_messageAction;
    // The report shown when the load's failure was drawn, and whether it is drawn now.
    std::optional<ScanReport> m_failedFor;
    bool m_failureDrawn = false;

    AppIcons *m_icons;
    AppsTableModel *m_model;
    ScanProgressLine *m_scanLine;
    PageStack *m_main;
    PageMessage *m_message;
    QWidget *m_browser;
    QToolButton *m_installedButton;
    QToolButton *m_leftoversButton;
    ChoiceGroup *m_pages;
    QCheckBox *m_systemApps;
    SearchEdit *m_search;
    QStackedWidget *m_browserPages;
    QSplitter *m_splitter;
    AppsTable *m_table;
    AppDetailPane *m_detail;
    LeftoversView *m_leftovers;
    QFrame *m_barDivider;
    UninstallBar *m_bar;
    QPointer<UninstallSheet> m_sheet;
};

} // namespace sorvik
