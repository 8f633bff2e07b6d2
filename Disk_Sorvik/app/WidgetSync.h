#pragma once
// Writes the three files of the shared container that the app owns, for the desktop widget and the
// monitor's panel: whether the monitor is switched on (monitor.json), the figures of the latest drive
// scan (summary.json, rewritten 500 ms after its inputs settle and only when its content changed) and,
// after each new summary, the used-space history (history.json). The figures follow each scan that ends,
// whatever page is shown: a scan the overview's page did not reload for is reloaded here once the figures
// settle. The widget host follows the files' changes itself. Created after every store, kept for the app's
// life. Main thread only.

#include "SorvikKit/channel/EngineClient.h"
#include "SorvikKit/channel/QueryFailure.h"
#include "SorvikKit/overview/SafeFindings.h"
#include "SorvikKit/records/Breakdown.h"
#include "SorvikKit/records/FindingsResult.h"
#include "SorvikKit/records/ScanReport.h"
#include "SorvikKit/records/TrashListing.h"
#include "shared/core/Clock.h"
#include "shared/files/SharedFiles.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace sorvik {

class MonitorStore;
class OverviewStore;
class ScanStore;

class WidgetSync : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSettle { 500 };

    // The container's files; none when the program has no container.
    using Files = std::function<std::optional<SharedFiles>()>;
    using Rows = std::optional<std::vector<WidgetSummary::CleanCategory>>;

    WidgetSync(ScanStore &scan, OverviewStore &overview, MonitorStore &monitor, EngineClient &client, Files files,
               const Clock &clock, Executor &mainThread, QObject *parent = nullptr);
    ~WidgetSync() override;

    // Every Trash listing the Trash store publishes, the current one first; none when it is not loaded
    // or failed. The Trash store's subscription joins here.
    void trashChanged(const std::optional<TrashListing> &listing);

    // The summary of a drive scan; none for a folder scan or a report without the drive's capacity.
    static std::optional<WidgetSummary> summaryOf(const ScanReport &report,
                                                  const std::vector<Breakdown::Bucket> &buckets,
                                                  const FindingsResult::Total &safe, Rows rows,
                                                  std::optional<WidgetSummary::Trash> trash);
    // True while a summary is on its way: the figures settling, the overview reloading for a scan that
    // ended, the safe-to-clean rows or the history being fetched. settled() follows the end of each.
    bool isBusy() const;

    // The name a safe-to-clean row gives a finding: its tool, else the installed app its folder is
    // named after, else its title.
    static std::string findingName(const Finding &finding);

Q_SIGNALS:
    void settled();

private:
    // What a fetch of the safe-to-clean rows answers for: the scan and the safe total at that time.
    struct CategoriesKey
    {
        SystemTime scannedAt;
        FindingsResult::Total safe;
        bool operator==(const CategoriesKey &) const = default;
    };
    struct Categories
    {
        CategoriesKey key;
        Rows rows; // none when the fetch failed
    };

    void scanJobChanged();
    void monitorChanged();
    void writeMonitorState(bool isOn);
    void updateTrash(const std::optional<TrashListing> &listing);
    void settleThenWrite();
    void writeSummary();
    void fetchCategories(const CategoriesKey &key);
    void categoriesFetched(const CategoriesKey &key, QueryResult<SafeFindings> answer);
    void writeHistory(const SharedFiles &files);
    void historyAnswered(const SharedFiles &files, EngineResult<Envelope> answer);
    void announceIfSettled();

    ScanStore &m_scan;
    OverviewStore &m_overview;
    MonitorStore &m_monitor;
    EngineClient &m_client;
    Files m_files;
    const Clock &m_clock;
    Executor &m_main;

    bool m_lastIsOn = false;
    bool m_scanning = false;
    // A scan ended since the last summary was looked at.
    bool m_scanEnded = false;
    std::optional<WidgetSummary> m_lastSummary;
    bool m_loggedNoContainer = false;
    std::optional<Categories> m_categories;
    std::optional<CategoriesKey> m_loadingCategories;
    std::optional<WidgetSummary::Trash> m_trashTotal;
    Executor::TimerId m_settleTimer = 0;
    bool m_reloadingOverview = false;
    bool m_writingHistory = false;
};

} // namespace sorvik
