#pragma once
// The Search page: a rescan's progress line, the search field with its filters, one content area (engine
// stopped, scanning, no scan, the start presets, a failure, no matches, or the results with their
// summary) and the selection bar while hits are ticked or their deletion is under way. The page keeps no
// search state: the query, the answer and the ticks are the search store's.

#include "Disk_Sorvik/files/SearchTable.h"
#include "Disk_Sorvik/frame/PageState.h"
#include "SorvikKit/files/SearchQuery.h"
#include "shared/core/Clock.h"

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace sorvik {

class CleanupStore;
class EngineStore;
class JobCenter;
class NavigationModel;
class OverviewStore;
class PageStack;
class ScanStore;
class SearchBar;
class SearchField;
class SearchFilters;
class SearchStart;
class SearchStore;
class SearchSummary;

class SearchView : public QWidget
{
    Q_OBJECT
public:
    struct Stores
    {
        ScanStore &scan;
        EngineStore &engine;
        JobCenter &jobs;
        SearchStore &search;
        CleanupStore &cleanup;
        NavigationModel &navigation;
        OverviewStore &overview;
        const Clock &clock;
    };

    // What the content area shows of its own once there is a report; answering: a first search that has
    // not answered yet.
    enum class Area { start, failure, results, noMatches, answering };
    using State = PageState<Area>;

    SearchView(Stores stores, std::string home, SearchTable::Desktop desktop = FileActions::desktop(),
               QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    bool showsBar() const;
    SearchField *field() const { return m_field; }
    SearchFilters *filters() const { return m_filters; }
    SearchStart *start() const { return m_start; }
    SearchTable *table() const { return m_table; }
    SearchSummary *summary() const { return m_summary; }
    SearchBar *bar() const { return m_bar; }
    // The message of the current state, or null when it shows none.
    QWidget *message() const;
    QPushButton *searchEverywhere() const { return m_searchEverywhere; }
    QPushButton *clearFilters() const { return m_clearFilters; }
    QPushButton *showInsidePackages() const { return m_showPackages; }

    // "No matches for “words”." for a query with words, else "No matches.".
    static QString noMatchesTitle(const SearchQuery &answered);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildResults();
    void buildMessages();
    void prepare();
    void refresh();
    State decide() const;
    void refreshMessages();
    void focusWhenShown();

    Stores m_stores;
    State m_state;
    bool m_prepared = false;
    bool m_wantsFocus = false;

    QWidget *m_progressLine;
    QWidget *m_header;
    SearchField *m_field;
    SearchFilters *m_filters;
    PageStack *m_content;
    QWidget *m_noScan;
    QPushButton *m_scanButton;
    QWidget *m_loading;
    SearchStart *m_start;
    QWidget *m_failure;
    QPushButton *m_searchEverywhere;
    QWidget *m_results;
    SearchTable *m_table;
    SearchSummary *m_summary;
    QWidget *m_noMatches;
    QPushButton *m_clearFilters;
    QPushButton *m_showPackages;
    QWidget *m_divider;
    SearchBar *m_bar;
};

// The page the window shows for the Search sidebar row.

} // namespace sorvik
