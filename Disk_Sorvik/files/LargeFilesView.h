#pragma once
// The Large Files page: the largest files or folders of the current scan, filtered by type, size and
// how long ago items were opened or modified, in a sortable table with check boxes, and the bar that
// deletes what is ticked. While it is shown it loads the store's list for the scan's report, again
// whenever the report changes; everything else it shows comes from the stores.

#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikUI/files/FileActions.h"

#include <QWidget>

#include <optional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class AccessStore;
class Clock;
class CleanupStore;
class EngineStore;
class JobCenter;
class LargeFilesBar;
class LargeFilesFilters;
class LargeFilesStore;
class LargeFilesTable;
class PageStack;
class ScanStore;

class LargeFilesView : public QWidget
{
    Q_OBJECT
public:
    // What fills the page once it has a report: the first list on its way, the list's failure, the list,
    // or nothing.
    enum class Content { loading, failed, list, nothing };
    using State = PageState<Content>;

    LargeFilesView(ScanStore &scan, EngineStore &engine, JobCenter &jobs, AccessStore &access, LargeFilesStore &large,
                   CleanupStore &cleanup, const Clock &clock, FileActions actions, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    QWidget *contentView() const;
    QWidget *progressLine() const { return m_progressLine; }
    LargeFilesBar *bar() const { return m_bar; }
    // Parts of the list layout; null while another content shows.
    LargeFilesFilters *filters() const { return m_filters; }
    QLabel *summary() const { return m_summary; }
    LargeFilesTable *table() const { return m_table; }
    QWidget *banner() const { return m_banner; }
    // The button of the content's message (Scan, Try Again or Reset Filters), if it has one.
    QPushButton *action() const { return m_action; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void reportChanged();
    void refresh();
    State currentState() const;
    QString contentKey(const State &state) const;
    void showContent(const State &state);
    QWidget *makeContent();
    QWidget *makeNoScan();
    QWidget *makeList();
    void refreshList();
    void refreshControls();
    bool showsBanner() const;
    bool engineReady() const;

    ScanStore &m_scan;
    EngineStore &m_engine;
    const Clock &m_clock;
    JobCenter &m_jobs;
    AccessStore &m_access;
    LargeFilesStore &m_large;
    CleanupStore &m_cleanup;
    FileActions m_actions;
    // The report the last load asked for, so a change of report loads again.
    std::optional<std::optional<std::string>> m_loadedScan;

    State m_state;
    QVBoxLayout *m_lineSlot;
    PageStack *m_content;
    QWidget *m_progressLine = nullptr;
    QFrame *m_divider;
    LargeFilesBar *m_bar;
    // Parts of the current content; cleared whenever it is replaced.
    LargeFilesFilters *m_filters = nullptr;
    QLabel *m_summary = nullptr;
    LargeFilesTable *m_table = nullptr;
    QWidget *m_banner = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_action = nullptr;
};

} // namespace sorvik
