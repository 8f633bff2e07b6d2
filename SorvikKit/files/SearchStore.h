#pragma once
// The Search page's store: the query being edited, searched a short moment after each change against
// the scan on show, the hits of the latest search, the ticked hits and the selected row, the recent
// searches kept in the preferences, and the deletion of the ticked hits through the cleanup store.
// A generation counter lets only the latest search touch what is published. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/files/SearchQuery.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"
#include "SorvikKit/records/SearchResults.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class CleanupStore;
class SettingsStore;

class SearchStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Delay = std::chrono::milliseconds;

    static constexpr std::int64_t kHitLimit = 500;
    static constexpr std::size_t kRecentLimit = 8;
    static constexpr std::string_view kRecentsKey = "DiskSorvikRecentSearches";
    static constexpr EngineClient::Duration kTimeout { 10'000 };
    static constexpr Delay kDebounce { 150 };
    static constexpr Delay kRecentDelay { 2'000 };

    // home: the user's home folder, for the home-relative locations. Reads the recent searches now.
    SearchStore(EngineClient &client, CleanupStore &cleanup, SettingsStore &defaults, Executor &mainThread,
                std::string home, Delay debounce = kDebounce, Delay recentDelay = kRecentDelay,
                QObject *parent = nullptr);
    ~SearchStore() override;

    const SearchQuery &query() const { return m_query; }
    // The hits of the latest applied search, and the query they (or the latest engine failure) belong to.
    const std::optional<SearchResults> &results() const { return m_results; }
    const std::optional<SearchQuery> &resultsQuery() const { return m_resultsQuery; }
    // Grows whenever the hits are replaced or cleared, so views know when to rebuild their rows.
    std::uint64_t resultsVersion() const { return m_resultsVersion; }
    bool isSearching() const { return m_isSearching; }
    const std::optional<std::string> &failure() const { return m_failure; }
    const std::set<std::string> &checked() const { return m_checked; }
    const std::optional<std::string> &selection() const { return m_selection; }
    // Newest first, at most eight once one has been added.
    const std::vector<SearchQuery> &recents() const { return m_recents; }
    const std::string &home() const { return m_home; }

    // The ticked hits in result order, and their size.
    std::vector<SearchItem> checkedItems() const;
    std::uint64_t checkedBytes() const;
    // The first hit with this path, if any.
    const SearchItem *item(const std::string &path) const;

    // The scan on show; with a report, a query with words or filters is searched at once and done runs
    // when that search has ended; without one the hits are cleared.
    void prepare(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    // One cheap search per report, so the engine has the scan at hand before the user types.
    void warmUp();
    // A query equal to the current one changes nothing; otherwise it is searched after the debounce and
    // becomes a recent search once it has stayed for the recent-search delay with an answer.
    void setQuery(SearchQuery query);
    void addRecent(const SearchQuery &query);
    void setSelection(std::optional<std::string> path);
    // Ticks or unticks a hit that can be deleted; other paths are ignored.
    void toggle(const std::string &path);
    void clearChecked();
    // Runs the answered search again (saved by the engine) and hands the ticked paths that it still
    // returns as deletable to the cleanup store; done tells whether the deletion started.
    void deleteChecked(std::function<void(bool)> done = {});

    // Whether a hit can be ticked and deleted: the engine allows it and its path is exact.
    static bool canBeTicked(const SearchItem &item);
    // The recent searches stored under kRecentsKey; empty when the text does not decode.
    static std::vector<SearchQuery> storedRecents(const SettingsStore &defaults);

signals:
    void changed();

private:
    struct SearchTask;
    struct RecentTask;

    void startSearch(SearchQuery query, Delay delay, Done done = {});
    void cancelSearch();
    void runSearch(const std::shared_ptr<SearchTask> &task, SearchQuery query);
    void searchAnswered(const std::shared_ptr<SearchTask> &task, std::uint64_t generation, SearchQuery query,
                        EngineResult<Answer<SearchResults>> answer);
    void searchDecoded(const std::shared_ptr<SearchTask> &task, std::uint64_t generation, SearchQuery query,
                       EngineResult<SearchResults> decoded);
    void applyResults(SearchResults results, SearchQuery query);
    void applyFailedStatus(const Envelope &envelope, SearchQuery query);
    void endSearch(const std::shared_ptr<SearchTask> &task, std::uint64_t generation);
    void scheduleRecent(SearchQuery query);
    void recentDue(const std::shared_ptr<RecentTask> &task, SearchQuery query);

    void rerunAnswered(std::vector<std::string> paths, SearchQuery query, EngineResult<Answer<SearchResults>> answer,
                       std::function<void(bool)> done);
    void rerunDecoded(std::vector<std::string> paths, SearchQuery query, EngineResult<SearchResults> decoded,
                      std::function<void(bool)> done);
    void handOver(std::vector<std::string> paths, const SearchQuery &query, std::function<void(bool)> done);

    std::vector<std::string> withScope(std::vector<std::string> args) const;
    void saveRecents();

    EngineClient &m_client;
    CleanupStore &m_cleanup;
    SettingsStore &m_defaults;
    Executor &m_main;
    std::string m_home;
    Delay m_debounce;
    Delay m_recentDelay;

    SearchQuery m_query;
    std::optional<SearchResults> m_results;
    std::optional<SearchQuery> m_resultsQuery;
    std::uint64_t m_resultsVersion = 0;
    bool m_isSearching = false;
    std::optional<std::string> m_failure;
    std::set<std::string> m_checked;
    std::optional<std::string> m_selection;
    std::vector<SearchQuery> m_recents;

    std::optional<ScanReport> m_report;
    ScanScope m_scope;
    std::optional<ScanReport> m_warmed;
    std::uint64_t m_generation = 0;
    std::shared_ptr<SearchTask> m_searchTask;
    std::shared_ptr<RecentTask> m_recentTask;
};

} // namespace sorvik
