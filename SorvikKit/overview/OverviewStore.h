#pragma once
// What the overview shows beside the saved report: used space by category (drive scans), the safe and
// excluded totals, the safe categories, and the folder browser's trail and listing, plus one failure
// sentence. Filled by short engine queries; each refresh and trail change starts a generation, and only
// the newest generation's answers are published. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/overview/SafeFindings.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/Listing.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/ScanScope.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class OverviewStore : public QObject
{
    Q_OBJECT
public:
    using Duration = EngineClient::Duration;
    // Runs once the operation's answers are handled (also when they were dropped as superseded).
    using Done = std::function<void()>;

    static constexpr Duration kQueryTimeout { 10'000 };
    static constexpr int kListingLimit = 200;
    // How many more rows each "show more" of the browsed folder lists.
    static constexpr int kListingStep = 5'000;

    OverviewStore(EngineClient &client, Executor &mainThread, QObject *parent = nullptr);

    const std::optional<Breakdown> &breakdown() const { return m_breakdown; }
    const std::optional<FindingsResult::Total> &safe() const { return m_safe; }
    const std::optional<FindingsResult::Total> &excluded() const { return m_excluded; }
    const std::optional<std::vector<WidgetSummary::CleanCategory>> &safeCategories() const { return m_safeCategories; }
    const std::vector<std::string> &trail() const { return m_trail; }
    const std::optional<Listing> &listing() const { return m_listing; }
    const std::optional<std::string> &failure() const { return m_failure; }
    bool isFolderScan() const { return m_scanRoot && !m_isVolume; }
    // The report the latest refresh was started for, whatever its answers.
    const std::optional<ScanReport> &refreshedFor() const { return m_refreshedFor; }
    // The report that the totals and breakdown shown now were answered for: until a refresh's answers
    // arrive they are still the previous report's.
    const std::optional<ScanReport> &figuresFor() const { return m_figuresFor; }

    // Reloads totals, breakdown and the browsed folder for the report; without one clears everything.
    void refresh(const std::optional<ScanReport> &report, const ScanScope &scope, Done done = {});
    // Opens the browser at the scan root when the trail is empty.
    void browse(Done done = {});
    void open(const std::string &path, Done done = {});
    // Keeps the first `count` folders of the trail (never the root of a folder scan) and lists the last.
    void goBack(std::ptrdiff_t count, Done done = {});
    // Lists the browsed folder again with kListingStep more rows; kept while the trail stays.
    void showMore(Done done = {});
    // Groups the safe findings by category, unless the safe total changed meanwhile.
    void loadSafeCategories(Done done = {});
    // Every safe finding of the scope.
    void safeFindings(std::optional<Duration> timeout, std::function<void(QueryResult<SafeFindings>)> done);

signals:
    void changed();

private:
    struct Totals
    {
        std::optional<FindingsResult::Total> safe;
        std::optional<FindingsResult::Total> excluded;
    };

    void clear();
    void totalsAnswered(std::int64_t generation, QueryResult<FindingsResult> totals, Done done);
    void breakdownAnswered(std::int64_t generation, Totals totals, QueryResult<Breakdown> breakdown, Done done);
    void publishTotals(std::int64_t generation, Totals totals, std::optional<Breakdown> breakdown, Done done);
    void refreshFailed(std::int64_t generation, const QueryFailure &failure, Done done);
    void listLast(std::int64_t generation, Done done);
    void list(const std::string &path, std::int64_t generation, Done done);
    void listAnswered(const std::string &path, std::int64_t generation, EngineResult<Answer<Listing>> answer,
                      Done done);
    void folderVanished(std::int64_t generation, Done done);
    void failIfCurrent(std::int64_t generation, std::string message);
    std::vector<std::string> withScope(std::vector<std::string> args) const;

    EngineClient &m_client;
    Executor &m_main;

    std::optional<Breakdown> m_breakdown;
    std::optional<FindingsResult::Total> m_safe;
    std::optional<FindingsResult::Total> m_excluded;
    std::optional<std::vector<WidgetSummary::CleanCategory>> m_safeCategories;
    std::vector<std::string> m_trail;
    std::optional<Listing> m_listing;
    std::optional<std::string> m_failure;

    std::optional<ScanReport> m_refreshedFor;
    std::optional<ScanReport> m_figuresFor;
    std::vector<std::string> m_scopeArguments;
    std::optional<std::string> m_scanRoot;
    bool m_isVolume = false;
    // The rows asked for the folder at the end of the trail.
    int m_listingLimit = kListingLimit;
    std::int64_t m_generation = 0;
};

} // namespace sorvik
